// A colour ramp over 0..1 for lines, trails and particles: keys at times, blended linearly.
#pragma once

#include <vector>

#include "platform/scene/math.h"

namespace zen {

struct GradientKey {
  float time = 0;
  Color color;
};

struct Gradient {
  /// Sorted by time; empty means white.
  std::vector<GradientKey> keys;

  Gradient() = default;
  Gradient(const Color& start, const Color& end) : keys{{0, start}, {1, end}} {}
  explicit Gradient(const Color& c) : keys{{0, c}} {}

  Color Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
      if (t <= keys[i].time) {
        float span = keys[i].time - keys[i - 1].time;
        float f = span > 1e-6f ? (t - keys[i - 1].time) / span : 1.f;
        return Lerp(keys[i - 1].color, keys[i].color, f);
      }
    }
    return keys.back().color;
  }
};

}  // namespace zen
