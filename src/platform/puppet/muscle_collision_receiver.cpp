/*
 * Forwards one muscle's hits and physics contacts to its puppet, tagged with the muscle's index.
 */
#include "platform/puppet/muscle_collision_receiver.h"

#include "platform/puppet/puppet.h"
#include "platform/scene/log.h"

namespace zen {

void MuscleCollisionReceiver::Hit(float unPin, const Vec3& force, const Vec3& position) {
  Puppet* p = puppet.get();
  if (!p) {
    Log::Warning("MuscleCollisionReceiver: hit on a muscle without a puppet");
    return;
  }
  p->Hit(MuscleHit{muscleIndex, unPin, force, position});
}

void MuscleCollisionReceiver::OnCollisionEnter(Collision& collision) {
  // Contacts without a puppet are dropped silently, while such hits log a warning.
  if (Puppet* p = puppet.get()) p->OnMuscleCollision(muscleIndex, collision);
}

}  // namespace zen
