/*
 * Turns play, pause and stop requests into voice slots of the world's AudioSystem. Awake fetches
 * that system, and Play and PlayOneShot refuse until it is set. mainSlot_ and oneShots_ are shared
 * with AudioSystem, which resets or counts them down as voices end, so isPlaying needs no polling
 * here.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"

namespace zen {

// The runtime fields keep their defaults; a copied mainSlot_ would let two sources drive one
// voice.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      mute(o.mute),
      playOnAwake(o.playOnAwake),
      spatialBlend(o.spatialBlend),
      panStereo(o.panStereo),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance) {}

void AudioSource::Awake() {
  // Taken here rather than at the first Play, which may happen while the world walks its subsystems.
  system_ = &gameObject().world().GetOrAddSubsystem<AudioSystem>();
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  paused_ = false;
}

void AudioSource::Play() {
  if (!clip) {
    Log::Warningf("AudioSource on '%s': Play with no clip", name().c_str());
    return;
  }
  if (!system_ || !isActiveAndEnabled()) {
    Log::Warningf("AudioSource on '%s': cannot play while disabled or inactive", name().c_str());
    return;
  }
  // New voices start unpaused, so paused_ must be cleared or isPlaying would stay false. One-shots
  // held by the same pause resume too.
  if (paused_) UnPause();
  if (mainSlot_ >= 0) system_->StopVoice(mainSlot_);
  // An empty clip gives -1, which leaves the source not playing.
  mainSlot_ = system_->StartVoice(*this, clip, 1, false);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warningf("AudioSource on '%s': PlayOneShot with no clip", name().c_str());
    return;
  }
  if (!system_ || !isActiveAndEnabled()) {
    Log::Warningf("AudioSource on '%s': cannot play while disabled or inactive", name().c_str());
    return;
  }
  if (paused_) UnPause();
  system_->StartVoice(*this, oneShot, volumeScale, true);
}

void AudioSource::Stop() {
  // StopVoices resets mainSlot_ and oneShots_ as it frees each voice.
  if (system_ && (mainSlot_ >= 0 || oneShots_ > 0)) system_->StopVoices(*this);
}

void AudioSource::Pause() {
  if (paused_ || !system_) return;
  paused_ = true;
  system_->PauseVoices(*this, true);
}

void AudioSource::UnPause() {
  if (!paused_ || !system_) return;
  paused_ = false;
  system_->PauseVoices(*this, false);
}

bool AudioSource::isPlaying() const { return !paused_ && (mainSlot_ >= 0 || oneShots_ > 0); }

float AudioSource::time() const { return mainSlot_ >= 0 ? float(system_->VoicePosition(mainSlot_)) : 0.f; }

void AudioSource::SetTime(float seconds) {
  if (mainSlot_ >= 0) system_->SeekVoice(mainSlot_, seconds);
}

}  // namespace zen
