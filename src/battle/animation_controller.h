// AnimationController: drives a ragdoll part's configurable joint towards the local rotation of
// an animated bone, after every frame.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {
class ConfigurableJoint;
class Transform;
}  // namespace zen

/// On a ragdoll body part with a configurable joint.
class AnimationController : public zen::Behaviour {
 public:
  /// The animated bone whose rotation the joint follows.
  zen::Ref<zen::Transform> animationTarget;
  /// Drive the joint with the inverse rotation.
  bool invertRotation = false;
  /// The joint on the same object (taken at start).
  zen::Ref<zen::ConfigurableJoint> thisJoint;
  /// Inverse of the bone's local rotation at start.
  zen::Quat Rotation;

  void Start() override;
  void LateUpdate() override;

  /// The joint target for the bone's current rotation: local × Rotation, inverted on request.
  static zen::Quat TargetFor(const zen::Quat& boneLocal, const zen::Quat& rotationAtStart, bool invert);
};
