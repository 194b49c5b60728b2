/*
 * Makes a physical joint follow an animated bone: Start records the bone's initial local rotation,
 * and Update turns the current one into the joint's target each frame.
 */
#include "battle/player_anim_follower_view.h"

#include "battle/animation_controller.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigidbody.h"  // before the joints, which use it inline
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

void PlayerAnimFollowerView::Start() {
  thisJoint = gameObject().GetComponent<zen::ConfigurableJoint>();
  // Taken once, so the bone's pose at this moment stays the reference afterwards.
  if (animationTarget && thisJoint) Rotation = animationTarget->localRotation().Inverse();
}

void PlayerAnimFollowerView::Update() {
  zen::ConfigurableJoint* joint = thisJoint.get();
  zen::Transform* bone = animationTarget.get();
  if (joint && bone)
    joint->SetTargetRotation(AnimationController::TargetFor(bone->localRotation(), Rotation, invertRotation));
}
