// CameraFollow: a smooth follow of one target at an offset, holding a fixed orientation.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

class CameraFollow : public zen::Behaviour {
 public:
  /// The followed transform.
  zen::Ref<zen::Transform> target;
  /// Fraction of the remaining way covered per frame.
  float smoothSpeed = 0.125f;
  /// Added to the target's position.
  zen::Vec3 offset;
  /// Euler angles in degrees of the orientation to hold.
  zen::Vec3 rotation;

  void LateUpdate() override;
};
