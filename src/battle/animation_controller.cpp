/*
 * Start stores the inverse of the bone's starting local rotation, and LateUpdate combines it with
 * the current one into the joint's target.
 */
#include "battle/animation_controller.h"

#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigidbody.h"  // before the joints, which use it inline
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

zen::Quat AnimationController::TargetFor(const zen::Quat& boneLocal, const zen::Quat& rotationAtStart,
                                         bool invert) {
  // While the bone still has its starting rotation the product is identity, inverted or not, so
  // the joint is driven only by change since Start.
  const zen::Quat q = boneLocal * rotationAtStart;
  return invert ? q.Inverse() : q;
}

void AnimationController::Start() {
  thisJoint = gameObject().GetComponent<zen::ConfigurableJoint>();
  if (animationTarget && thisJoint) Rotation = animationTarget->localRotation().Inverse();
}

void AnimationController::LateUpdate() {
  zen::ConfigurableJoint* joint = thisJoint.get();
  zen::Transform* bone = animationTarget.get();
  if (joint && bone) joint->SetTargetRotation(TargetFor(bone->localRotation(), Rotation, invertRotation));
}
