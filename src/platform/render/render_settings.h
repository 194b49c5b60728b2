// Scene-wide lighting settings: ambient light from above and below, and optional distance fog.
#pragma once

#include "platform/scene/math.h"

namespace zen {

class RenderSettings {
 public:
  /// Ambient light reaching surfaces that face up (sky) and down (ground); blended by the normal.
  static inline Color ambientSkyColor{0.50f, 0.54f, 0.62f, 1.f};
  static inline Color ambientGroundColor{0.34f, 0.31f, 0.30f, 1.f};
  static inline bool fog = false;
  static inline Color fogColor{0.75f, 0.85f, 0.95f, 1.f};
  /// Linear fog between these distances from the camera.
  static inline float fogStartDistance = 40.f;
  static inline float fogEndDistance = 150.f;
  /// Restores the defaults (tests, scene loads that set their own).
  static void Reset() {
    ambientSkyColor = {0.50f, 0.54f, 0.62f, 1.f};
    ambientGroundColor = {0.34f, 0.31f, 0.30f, 1.f};
    fog = false;
    fogColor = {0.75f, 0.85f, 0.95f, 1.f};
    fogStartDistance = 40.f;
    fogEndDistance = 150.f;
  }
};

}  // namespace zen
