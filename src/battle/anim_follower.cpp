/*
 * Copies the target's local rotation and position onto this object, leaving scale untouched.
 */
#include "battle/anim_follower.h"

#include "platform/scene/transform.h"

void AnimFollower::LateUpdate() {
  zen::Transform* t = target.get();
  if (!t) return;
  transform().SetLocalRotation(t->localRotation());
  transform().SetLocalPosition(t->localPosition());
}
