// Small helpers of the physics module used by more than one of its files: a collider's shape pose
// and the rules for which pairs of collision objects are tested at all.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "platform/physics/collider.h"
#include "platform/physics/internal/physics_impl.h"

namespace zen::internal {

/// World pose of a collider's shape (centre and object rotation; scale is in the shape).
inline btTransform ShapeWorldPose(const Collider& c) {
  const Transform& t = c.transform();
  return ToBt(t.TransformPoint(c.center()), t.rotation());
}

// Whether a trigger pair is tested at all: two static objects never meet, nor ignored pairs.
inline bool TriggerPairMeets(const btCollisionObject* a, const btCollisionObject* b) {
  return !((a->getCollisionFlags() & b->getCollisionFlags()) & btCollisionObject::CF_STATIC_OBJECT) &&
         a->checkCollideWith(b) && b->checkCollideWith(a);
}

// Two solids that neither move by the solver: a standing crowd's animated ragdolls would otherwise
// fill the pair cache with touches that change nothing. Triggers still see them.
inline bool BothPassiveSolids(const btCollisionObject* a, const btCollisionObject* b) {
  constexpr int kPassive = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
  const int fa = a->getCollisionFlags(), fb = b->getCollisionFlags();
  if (!(fa & kPassive) || !(fb & kPassive) || ((fa | fb) & btCollisionObject::CF_NO_CONTACT_RESPONSE))
    return false;
  const bool striking =
      ((fa | fb) & kKinematicContactsFlag) && !((fa | fb) & btCollisionObject::CF_STATIC_OBJECT);
  return !striking;
}

}  // namespace zen::internal
