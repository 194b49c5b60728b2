/*
 * Drives the global time scale along a curve when BattleController announces a victory. Play
 * starts the clock, Update samples ScaleAt, and Stop restores full speed at the end or on disable.
 */
#include "camera/slow_motion.h"

#include <algorithm>

#include "battle/battle_controller.h"
#include "platform/scene/time.h"

namespace {
// Smooth in and out, so the slowing and the return have no jolt.
float SmoothStep(float x) {
  x = std::clamp(x, 0.f, 1.f);
  return x * x * (3 - 2 * x);
}
}  // namespace

void SlowMotion::OnEnable() { BattleController::OnVictory.Add(this, &SlowMotion::OnVictory); }

void SlowMotion::OnDisable() {
  BattleController::OnVictory.Remove(this, &SlowMotion::OnVictory);
  Stop();
}

void SlowMotion::OnDestroy() { Stop(); }

void SlowMotion::Play() {
  playing_ = true;
  t_ = 0;
  zen::Time::SetTimeScale(ScaleAt(0));
}

void SlowMotion::Stop() {
  // Without this test, disabling an idle component would overwrite a time scale set elsewhere.
  if (!playing_) return;
  playing_ = false;
  zen::Time::SetTimeScale(1);
}

float SlowMotion::ScaleAt(float t) const {
  // Past this line t is above 0, so a phase of zero length is skipped and never divided by.
  if (t <= 0 || t >= Duration()) return 1;
  float k = 0;  // 0 at full speed, 1 at the bottom
  if (t < easeDown)
    k = SmoothStep(t / easeDown);
  else if (t < easeDown + hold)
    k = 1;
  else
    k = 1 - SmoothStep((t - easeDown - hold) / easeUp);
  // Halfway down, k = 0.5 and a `slowScale` of 0.2 give 0.6.
  return 1 + (slowScale - 1) * k;
}

void SlowMotion::Update() {
  if (!playing_) return;
  t_ += zen::Time::unscaledDeltaTime();
  if (t_ >= Duration()) {
    Stop();
    return;
  }
  zen::Time::SetTimeScale(ScaleAt(t_));
}
