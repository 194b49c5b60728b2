/*
 * Measures a puppet's balance from its muscles: their mass-weighted centre, the point the body
 * stands on and the lean of the line between the two. Nothing is cached, so each query walks the
 * muscle list again and sees the current pose. An Initiate call must come first; while the puppet
 * reference is empty, queries return zero or false.
 */
#include "platform/puppet/center_of_mass_tracker.h"

#include "platform/physics/physics.h"
#include "platform/puppet/puppet.h"
#include "platform/puppet/puppet_behaviour.h"

namespace zen {

void CenterOfMassTracker::Initiate(PuppetBehaviour& behaviour, int groundLayers) {
  puppet_ = behaviour.puppet;
  groundLayers_ = groundLayers;
}

void CenterOfMassTracker::Initiate(Puppet& puppet, int groundLayers) {
  puppet_ = &puppet;
  groundLayers_ = groundLayers;
}

Vec3 CenterOfMassTracker::position() const {
  Puppet* p = puppet_.get();
  if (!p) return {};
  Vec3 sum;
  float mass = 0;
  for (auto& m : p->muscles()) {
    if (!m.rigidbody) continue;
    float w = m.rigidbody->mass();
    sum += m.rigidbody->worldCenterOfMass() * w;
    mass += w;
  }
  // Without any mass the sum cannot be divided, so the result falls back to the origin.
  return mass > 0 ? sum / mass : Vec3{};
}

Vec3 CenterOfMassTracker::supportPoint() const {
  Puppet* p = puppet_.get();
  if (!p) return {};
  Vec3 sum;
  int n = 0;
  for (auto& m : p->muscles())
    if (m.group == MuscleGroup::Foot && m.transform) {
      sum += m.transform->position();
      ++n;
    }
  if (n == 0) {
    // No feet: the ends of the legs, else the lowest muscle.
    for (auto& m : p->muscles())
      if (m.group == MuscleGroup::Leg && m.transform) {
        sum += m.transform->position();
        ++n;
      }
  }
  if (n == 0) {
    const Muscle* low = nullptr;
    for (auto& m : p->muscles())
      if (m.transform && (!low || m.transform->position().y < low->transform->position().y)) low = &m;
    return low ? low->transform->position() : Vec3{};
  }
  return sum / float(n);
}

float CenterOfMassTracker::angle() const {
  if (!puppet_ || puppet_->muscleCount() == 0) return 0;
  // A centre 1 m above and 1 m beside the support point gives 45 degrees.
  return Angle(position() - supportPoint(), Vec3::Up());
}

bool CenterOfMassTracker::IsGrounded(float maxDistance) const {
  Puppet* p = puppet_.get();
  if (!p) return false;
  for (auto& m : p->muscles()) {
    if (m.group != MuscleGroup::Foot || !m.transform) continue;
    // Starting 0.1 above the foot's origin lets a slightly sunken foot still hit; the ray is
    // longer by the same 0.1, so it ends maxDistance below the origin.
    Vec3 from = m.transform->position() + Vec3::Up() * 0.1f;
    if (Physics::Raycast(from, Vec3::Down(), 0.1f + maxDistance, groundLayers_,
                         QueryTriggerInteraction::Ignore))
      return true;
  }
  return false;
}

}  // namespace zen
