/*
 * Keeps the global volume and pause as static state that AudioSystem polls, and adds or removes
 * the listener as it is enabled or disabled.
 */
#include "platform/audio/audio_listener.h"

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/scene/game_object.h"

namespace zen {

float AudioListener::volume() { return volume_; }
void AudioListener::SetVolume(float v) { volume_ = std::clamp(v, 0.f, 1.f); }
bool AudioListener::pause() { return pause_; }
void AudioListener::SetPause(bool paused) { pause_ = paused; }

void AudioListener::OnEnable() { gameObject().world().GetOrAddSubsystem<AudioSystem>().AddListener(*this); }

void AudioListener::OnDisable() {
  // Looks the system up without creating it, as there is nothing to leave otherwise.
  if (auto* s = gameObject().world().GetSubsystem<AudioSystem>()) s->RemoveListener(*this);
}

}  // namespace zen
