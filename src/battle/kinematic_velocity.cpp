/*
 * Derives a direction of motion from the change of position between two updates, measured first
 * from the position at Start.
 */
#include "battle/kinematic_velocity.h"

#include "platform/scene/time.h"
#include "platform/scene/transform.h"

void KinematicVelocity::Start() { oldpos = transform().position(); }

void KinematicVelocity::Update() {
  newpos = transform().position();
  const float dt = zen::Time::deltaTime();
  // A zero time step would divide by zero, so it gives a zero direction.
  velocity = dt > 0 ? ((newpos - oldpos) / dt).Normalized() : zen::Vec3{};
  oldpos = newpos;
  newpos = transform().position();
}
