// Shared constant vectors: unit axes, common scales and the battlefield block sizes.
#pragma once

#include "platform/scene/math.h"

/// Shared vectors. Never changed after start-up.
struct Vect {
  static constexpr zen::Vec3 oneP2{1.2f, 1.2f, 1.2f};
  static constexpr zen::Vec3 oneP5{1.5f, 1.5f, 1.5f};
  static constexpr zen::Vec3 up{0, 1, 0};
  static constexpr zen::Vec3 one{1, 1, 1};
  static constexpr zen::Vec3 zero{0, 0, 0};
  static constexpr zen::Vec3 forward{0, 0, 1};
  static constexpr zen::Vec3 right{1, 0, 0};
  static constexpr zen::Vec3 blockSize{12.81708f, 12.81708f, 12.81708f};
  static constexpr zen::Vec3 blockZoomSize{13.81708f, 13.81708f, 13.81708f};
};
