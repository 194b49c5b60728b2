/*
 * Eases this object towards the target's position plus offset and a set rotation, by smoothSpeed
 * per LateUpdate.
 */
#include "camera/camera_follow.h"

#include "platform/scene/transform.h"

void CameraFollow::LateUpdate() {
  zen::Transform* t = target.get();
  if (!t) return;
  zen::Transform& self = transform();
  self.SetPosition(zen::Lerp(self.position(), t->position() + offset, smoothSpeed));
  self.SetRotation(zen::Slerp(self.rotation(), zen::Quat::Euler(rotation), smoothSpeed));
}
