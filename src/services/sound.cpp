/*
 * Starts the source when enabled, then deactivates its object once a frame finds the source
 * missing or silent.
 */
#include "services/sound.h"

#include "platform/scene/game_object.h"
#include "services/sound_manager.h"

void Sound::OnEnable() {
  if (SoundManager* m = SoundManager::Instance.get()) m->PlaySound(source.get());
}

void Sound::Update() {
  if (!source || !source->isPlaying()) gameObject().SetActive(false);
}
