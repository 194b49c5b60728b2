// KinematicVelocity: measures the direction in which an object moves, for objects that physics
// does not move (arrows in flight turn along it).
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"

class KinematicVelocity : public zen::Behaviour {
 public:
  /// Unit vector of the last frame's motion, zero when the object did not move.
  zen::Vec3 velocity;
  /// Positions of the measurement.
  zen::Vec3 newpos, oldpos;

  void Start() override;
  void Update() override;
};
