/*
 * Applies one small transform change per frame to each decoration, scaling the movers and spinners
 * by the frame time so that their speed does not depend on the frame rate.
 */
#include "camera/motion.h"

#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"

void Billboard::Update() {
  zen::Camera* cam = zen::Camera::main();
  if (!cam) return;
  transform().LookAt(cam->transform().position(), zen::Vec3{0, -1, 0});
}

void XMove::Start() {
  if (randomDirection) moveDirection = zen::Random::Range(0, 5) == 0 ? -1 : 1;
}

void XMove::Update() {
  zen::Transform& t = transform();
  zen::Vec3 p = t.localPosition();
  // A `moveDuration` of 2 gives half a unit per second; it must not be 0.
  p.x += float(moveDirection) * zen::Time::deltaTime() / moveDuration;
  t.SetLocalPosition(p);
  // The turn comes after the step, so the object can pass a bound by up to one frame's travel.
  if (p.x >= maxX) moveDirection = -1;
  if (p.x <= minX) moveDirection = 1;
}

void XRotation::Update() { transform().Rotate({rotationSpeed * zen::Time::deltaTime(), 0, 0}, false); }

void YRotation::Update() { transform().Rotate({0, rotationSpeed * zen::Time::deltaTime(), 0}, true); }

// The flag selects world axes when true, hence the negation.
void ZRotation::Update() { transform().Rotate({0, 0, rotationSpeed * zen::Time::deltaTime()}, !isSelf); }

void SimpleRotation::Update() { transform().Rotate({0, 0, rotationSpeed * zen::Time::deltaTime()}, false); }
