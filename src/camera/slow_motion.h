// SlowMotion: the blow that decides a battle plays slowly. When the battle is over, the time scale
// eases down to `slowScale`, holds there and eases back to 1. It runs on the real (unscaled)
// clock, so its own length does not stretch with the slowness it makes.
#pragma once

#include "platform/scene/component.h"

class SlowMotion : public zen::Behaviour {
 public:
  /// The time scale at the bottom of the slow motion.
  float slowScale = 0.2f;
  /// Real seconds from 1 down to `slowScale`, at `slowScale`, and back up to 1.
  float easeDown = 0.12f;
  float hold = 0.5f;
  float easeUp = 0.35f;

  void OnEnable() override;
  void OnDisable() override;
  /// Leaves the clock at full speed if the scene goes mid-way.
  void OnDestroy() override;
  void Update() override;

  /// Starts the slow motion (again from the top if one is playing).
  void Play();
  bool playing() const { return playing_; }
  /// Real seconds the whole slow motion lasts.
  float Duration() const { return easeDown + hold + easeUp; }
  /// The time scale `t` real seconds after the start: 1 before and after.
  float ScaleAt(float t) const;

 private:
  void OnVictory() { Play(); }
  void Stop();

  bool playing_ = false;
  float t_ = 0;
};
