/*
 * Gates sound effects behind one static switch and also runs pitch fades, pooled one-shots and
 * haptics. Direct plays end in the one-argument PlaySound, which checks both the switch and the
 * source. Awake loads the switch from the settings and ToggleSound writes it back; ChangePitch,
 * StopBG and the haptics ignore it.
 */
#include "services/sound_manager.h"

#include <algorithm>

#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/sdk/sdk.h"
#include "platform/tween/tweens.h"

void SoundManager::Awake() {
  if (!Instance) Instance = this;
  CheckSound();
}

void SoundManager::PlaySound(zen::AudioSource* source) {
  if (!isSound || !source) return;
  // ChangePitch may have left another pitch, and StopBG ends at 0.
  source->pitch = 1;
  source->Play();
}

void SoundManager::PlaySound(zen::AudioSource* source, const zen::AudioClipPtr& clip) {
  if (!isSound || !source) return;
  source->clip = clip;
  PlaySound(source);
}

void SoundManager::PlayPerfectSound() {
  if (perfects.empty()) {
    zen::Log::Warning("SoundManager: PlayPerfectSound with no perfects");
    return;
  }
  // index is public, so it is brought into range first. With three sources, successive calls play
  // 0, 1, 2, 2 until ResetSequence.
  index = std::clamp(index, 0, int(perfects.size()) - 1);
  PlaySound(perfects[size_t(index)].get());
  if (index < int(perfects.size()) - 1) ++index;
}

void SoundManager::ResetSequence() { index = 0; }

void SoundManager::CheckSound() {
  isSound = zen::Prefs::GetInt(IS_SOUND, 0) == 0;
  UpdateIcon();
}

void SoundManager::ToggleSound(const std::function<void(bool)>& callback) {
  isSound = !isSound;
  zen::Prefs::SetInt(IS_SOUND, isSound ? 0 : 1);
  if (callback) callback(isSound);
  UpdateIcon();
}

void SoundManager::UpdateIcon() const {
  if (updateSoundIcon) updateSoundIcon(isSound);
}

void SoundManager::ChangePitch(zen::AudioSource* source, float pitch, float duration) {
  if (!source) return;
  // The tween runs on after this call, so both lambdas test the reference before touching the
  // source.
  zen::Ref<zen::AudioSource> ref(source);
  zen::Tweens::To(
      source, [ref] { return ref ? ref->pitch : 0.f; },
      [ref](float p) {
        if (ref) ref->pitch = p;
      },
      pitch, duration);
}

void SoundManager::PoolAndPlay(const zen::GameObject* soundTemplate, const zen::Transform* at) {
  if (!isSound) return;
  if (!pool || !soundTemplate) {
    zen::Log::Warning("SoundManager: PoolAndPlay without a pool or a template");
    return;
  }
  zen::GameObject* go = pool->Pool(soundTemplate);
  if (!go) return;
  // Placed before activation, because enabling the object is what starts its sound.
  if (at) go->transform().SetPosition(at->position());
  go->SetActive(true);
}

void SoundManager::StopBG(zen::AudioSource* source) {
  if (!source) return;
  StartCoroutine(StopRoutine(source));
}

zen::Routine SoundManager::StopRoutine(zen::Ref<zen::AudioSource> source) {
  float l = 0;
  for (;;) {
    // Twice the frame time: at 0.02 s a frame, l grows by 0.04 and reaches 1 after 25 frames.
    l += zen::Time::deltaTime() * 2;
    if (source) source->pitch = zen::Lerp(1.f, 0.f, zen::Clamp01(l));
    co_await zen::NextFrame{};
    // Tested after the wait, so the source spends a frame at pitch 0 before it stops.
    if (l >= 1) break;
  }
  if (source) source->Stop();
}

void SoundManager::HapticLight() { zen::Sdk::haptics().Play(zen::HapticPulse::LightImpact); }
void SoundManager::HapticMedium() { zen::Sdk::haptics().Play(zen::HapticPulse::MediumImpact); }
void SoundManager::HapticHeavy() { zen::Sdk::haptics().Play(zen::HapticPulse::HeavyImpact); }
void SoundManager::HapticFail() { zen::Sdk::haptics().Play(zen::HapticPulse::Failure); }
void SoundManager::HapticSuccess() { zen::Sdk::haptics().Play(zen::HapticPulse::Success); }
