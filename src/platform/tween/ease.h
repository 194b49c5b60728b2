// Easing curves of the tweening package: the standard set of in, out and in-out curves.
#pragma once

#include <cstdint>

namespace zen {

enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

class Easing {
 public:
  static constexpr float DEFAULT_OVERSHOOT = 1.70158f;  // Back curves
  static constexpr float DEFAULT_PERIOD = 0.3f;         // Elastic curves
  /// Eased progress for t in [0, 1]: 0 at 0 and exactly 1 at 1. `overshootOrAmplitude` is the
  /// overshoot of Back curves and the amplitude of Elastic ones; negative means the curve's default
  /// (DEFAULT_OVERSHOOT, amplitude 1). `period` applies to Elastic curves (0: DEFAULT_PERIOD).
  static float Evaluate(Ease ease, float t, float overshootOrAmplitude = -1, float period = 0);
  /// The curve's name ("OutQuad"), for logs and data files.
  static const char* Name(Ease ease);
  /// Parses a name written by Name; answers false for an unknown one.
  static bool Parse(const char* name, Ease& out);
};

}  // namespace zen
