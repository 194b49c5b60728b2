// Plain types shared by the physics API: force modes, query options, contact and ray-cast reports.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/math.h"

namespace zen {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

/// How AddForce and its relatives interpret their vector.
enum class ForceMode {
  Force,          ///< continuous force in newtons, applied over the next step
  Acceleration,   ///< continuous acceleration, independent of mass
  Impulse,        ///< instant impulse: velocity changes by J / mass
  VelocityChange  ///< instant velocity change, independent of mass
};

/// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
  UseGlobal,  ///< Physics::queriesHitTriggers decides
  Ignore,
  Collide
};

/// Axes a rigid body may not move or turn about (world axes); bit values as game data stores them.
enum RigidbodyConstraints : uint32_t {
  RigidbodyConstraintsNone = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

/// One contact of a collision, in world space; the normal points from the other collider to this one.
struct ContactPoint {
  Vec3 point;
  Vec3 normal;
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

/// What OnCollisionEnter / OnCollisionExit receive. Pointers are valid during the call only.
struct Collision {
  /// The collider that was hit (the other party).
  Collider* collider = nullptr;
  /// The rigid body of the other party, or nullptr when it is static.
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  /// Velocity of the other party relative to this one, taken before the step that made the contact.
  Vec3 relativeVelocity;
  /// Contacts of the pair (empty on exit).
  std::vector<ContactPoint> contacts;

  int contactCount() const { return int(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts[size_t(i)]; }
};

/// Result of a ray cast.
struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform() const;
};

}  // namespace zen
