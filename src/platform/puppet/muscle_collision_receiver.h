// MuscleCollisionReceiver: sits on every muscle of a puppet. It takes hits aimed at the muscle and
// hands the muscle's contacts ("OnCollisionEnter") to the puppet, which wakes the body and tells
// its behaviours.
#pragma once

#include "platform/physics/physics_types.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/messages.h"
#include "platform/scene/object.h"

namespace zen {

class Puppet;

class MuscleCollisionReceiver : public Component {
 public:
  MuscleCollisionReceiver() = default;
  MuscleCollisionReceiver(const MuscleCollisionReceiver& o) = default;

  static void RegisterMessages(MessageTable& t) {
    t.Add("OnCollisionEnter", &MuscleCollisionReceiver::OnCollisionEnter);
  }

  /// The puppet and the index of this muscle in it (set by the builder).
  Ref<Puppet> puppet;
  int muscleIndex = 0;

  /// Hits the muscle: its pin weight drops by unPin (see Puppet::unpinScale), `force` is applied as
  /// an impulse at `position` (world space), and the puppet's behaviours get OnMuscleHit.
  void Hit(float unPin, const Vec3& force, const Vec3& position);
  void OnCollisionEnter(Collision& collision);
};

}  // namespace zen
