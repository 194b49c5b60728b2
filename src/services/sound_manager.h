// The one place through which the game plays its sound effects and haptic pulses: the audio
// sources and clips of every effect, the player's sound switch (kept in the settings store,
// inverted: 0 = on), a pitch fade-out for background music and a stepping sound sequence.
#pragma once

#include <functional>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "util/object_pool.h"

/// Sound effects and haptics; one per scene.
class SoundManager : public zen::Behaviour {
 public:
  /// The active manager; taken at creation only while empty (the first one wins).
  static inline zen::Ref<SoundManager> Instance;
  /// True when sound effects may play. Static: it lives for the whole run.
  static inline bool isSound = true;
  /// Settings-store key of the switch; the stored value is the inverse of isSound.
  static constexpr const char* IS_SOUND = "isSound";

  /// Any UI button press.
  zen::Ref<zen::AudioSource> button;
  /// Victory on the game-over screen.
  zen::Ref<zen::AudioSource> win;
  /// Defeat on the game-over screen.
  zen::Ref<zen::AudioSource> lost;
  /// New best score, character selected, gift opened.
  zen::Ref<zen::AudioSource> celebrate;
  /// An enemy unit dies.
  zen::Ref<zen::AudioSource> point;
  /// Coins flying to the wallet.
  zen::Ref<zen::AudioSource> coinEffect;
  /// A melee hit, played on the struck unit's own source.
  zen::AudioClipPtr hitClip;
  /// An arrow hit, played on the struck unit's own source.
  zen::AudioClipPtr hitByArrowClip;
  /// A bow shot, played on the archer's own source.
  zen::AudioClipPtr arrowClip;
  /// Declared; no sound event uses it.
  zen::AudioClipPtr glassBreakClip;
  /// A sequence played one step further on each PlayPerfectSound.
  std::vector<zen::Ref<zen::AudioSource>> perfects;
  /// Next step of `perfects`.
  int index = 0;
  /// One-shot sound objects for PoolAndPlay.
  zen::Ref<ObjectPool> pool;

  /// Called by the menu's sound button with the new state, to show the matching icon; empty
  /// while no menu sound button exists.
  static inline std::function<void(bool isOn)> updateSoundIcon;

  /// Takes Instance if empty, then CheckSound.
  void Awake() override;

  /// Plays `source` from the start at pitch 1 when sound is on and the source exists.
  void PlaySound(zen::AudioSource* source);
  /// As PlaySound, after setting the source's clip to `clip`.
  void PlaySound(zen::AudioSource* source, const zen::AudioClipPtr& clip);
  /// Plays perfects[index], then advances index, holding at the last element.
  void PlayPerfectSound();
  /// index := 0.
  void ResetSequence();
  /// isSound := (stored "isSound", default 0) == 0; then the icon update.
  void CheckSound();
  /// Flips the switch, stores it inverted, calls `callback` with the new state, updates the icon.
  void ToggleSound(const std::function<void(bool)>& callback);
  /// Tweens the source's pitch from its current value to `pitch` over `duration` seconds.
  void ChangePitch(zen::AudioSource* source, float pitch, float duration);
  /// When sound is on: takes an instance of `soundTemplate` from `pool`, moves it to `at`'s world
  /// position when given, and activates it (its Sound component plays it).
  void PoolAndPlay(const zen::GameObject* soundTemplate, const zen::Transform* at);
  /// Fades the source's pitch from 1 to 0 over half a second, then stops it.
  void StopBG(zen::AudioSource* source);

  /// The haptic pulses; they do not depend on the sound switch.
  void HapticLight();
  void HapticMedium();
  void HapticHeavy();
  void HapticFail();
  void HapticSuccess();

 private:
  zen::Routine StopRoutine(zen::Ref<zen::AudioSource> source);
  void UpdateIcon() const;
};
