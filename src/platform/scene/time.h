// The game clock: frame and physics step times, time scale, frame count.
#pragma once

#include <cstdint>

namespace zen {

class Time {
 public:
  /// Scaled seconds of the current frame (the fixed step inside FixedUpdate).
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  /// Scaled seconds since start (the fixed clock inside FixedUpdate).
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static float fixedTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int64_t frameCount();
  static bool inFixedTimeStep();
  /// The longest frame the clock accepts; longer frames are clamped so physics does not spiral.
  static float maximumDeltaTime();

  struct State;
  /// Clock state; written by the world's frame loop only.
  static State& MutableState();
  static void Reset();

 private:
  static State s_;
};

struct Time::State {
  float deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0.02f, timeScale = 1,
        maximumDeltaTime = 1.f / 3.f;
  double time = 0, unscaledTime = 0, fixedTime = 0;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};
inline Time::State Time::s_;
inline Time::State& Time::MutableState() { return s_; }
inline void Time::Reset() { s_ = State{}; }
inline float Time::deltaTime() { return s_.inFixedStep ? s_.fixedDeltaTime : s_.deltaTime; }
inline float Time::unscaledDeltaTime() { return s_.unscaledDeltaTime; }
inline float Time::fixedDeltaTime() { return s_.fixedDeltaTime; }
inline float Time::time() { return float(s_.inFixedStep ? s_.fixedTime : s_.time); }
inline double Time::timeAsDouble() { return s_.inFixedStep ? s_.fixedTime : s_.time; }
inline float Time::unscaledTime() { return float(s_.unscaledTime); }
inline float Time::fixedTime() { return float(s_.fixedTime); }
inline float Time::timeScale() { return s_.timeScale; }
inline void Time::SetTimeScale(float scale) { s_.timeScale = scale < 0 ? 0 : scale; }
inline int64_t Time::frameCount() { return s_.frameCount; }
inline bool Time::inFixedTimeStep() { return s_.inFixedStep; }
inline float Time::maximumDeltaTime() { return s_.maximumDeltaTime; }

}  // namespace zen
