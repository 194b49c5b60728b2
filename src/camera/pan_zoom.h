// PanZoom: pinch and scroll-wheel zoom of a camera's field of view between two bounds.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class Camera;
}

class PanZoom : public zen::Behaviour {
 public:
  /// Pinch distance change in pixels that makes one degree of zoom.
  static constexpr float PINCH_SCALE = 0.01f;

  /// The two bounds of the field of view in degrees; the smaller one is the lower bound.
  float zoomOutMin = 80;
  float zoomOutMax = 10;
  /// The camera zoomed.
  zen::Ref<zen::Camera> mainCamera;

  /// Pinch with exactly two touches, then the wheel, every frame.
  void Update() override;
  /// Field of view := field of view - increment, kept within the bounds.
  void Zoom(float increment);
};
