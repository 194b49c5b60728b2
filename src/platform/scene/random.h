// One seedable random generator for the whole game, so that a run is reproducible from its seed.
#pragma once

#include <cstdint>

#include "platform/scene/math.h"

namespace zen {

class Random {
 public:
  static void InitState(uint64_t seed);
  /// Integer in [minInclusive, maxExclusive); answers min when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  /// Float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  /// Float in [0, 1].
  static float value();
  static Vec3 insideUnitSphere();
  static Vec2 insideUnitCircle();
  static Vec3 onUnitSphere();
  static Quat rotation();
  static uint32_t NextU32();
};

}  // namespace zen
