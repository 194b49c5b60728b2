// The scene's directional light (the sun): colour, intensity and a soft-edged shadow map.
// Its direction is the object's forward axis. The first enabled light is used.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace zen {

class Light : public Component {
 public:
  Color color{1.f, 0.97f, 0.92f, 1.f};
  float intensity = 0.75f;
  bool shadows = true;
  /// 0 = no darkening, 1 = shadowed areas get ambient light only.
  float shadowStrength = 0.6f;
  /// Shadows are drawn up to this distance from the camera.
  float shadowDistance = 60.f;
  /// Depth bias in shadow-map texels, against acne on lit faces.
  float shadowBias = 1.5f;

  /// The light in use in the current world, or nullptr.
  static Light* main();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace zen
