// Rigidbody: puts an object under physical simulation. After every step the object's transform
// follows the body; a kinematic body instead follows its transform (or MovePosition) and pushes
// dynamic bodies out of the way. Colliders on the object and its descendants (down to the next
// rigid body) form its shape.
#pragma once

#include "platform/physics/physics_types.h"
#include "platform/scene/component.h"

namespace zen {

namespace internal {
struct BodySlot;
struct PhysicsImpl;
}  // namespace internal

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  /// Copies settings and velocities, not the simulated body.
  Rigidbody(const Rigidbody& o);
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float m);
  /// Linear drag: velocity shrinks by 1 / (1 + drag * dt) per step.
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  /// A kinematic body is moved by the game, not by forces. Switching takes effect at once.
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool k);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool g);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);
  /// Bullet-side collision detection on or off (the body then passes through everything).
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool d);

  /// Collision group (0: none). Bodies of one group collide with each other unless the group's
  /// self-collision is switched off (Physics::SetGroupSelfCollision). Triggers are not affected.
  int collisionGroup() const { return collisionGroup_; }
  void SetCollisionGroup(int group);
  /// For a kinematic body: a dynamic body from outside its collision group touching it at a
  /// relative speed of at least this many m/s makes it dynamic, together with the kinematic
  /// bodies of its group that have this setting too, within the step of the touch, so the hit is
  /// solved with their real masses and keeps its momentum. isKinematic() then reads false.
  /// Negative (the default): never.
  float impactWakeSpeed() const { return impactWakeSpeed_; }
  void SetImpactWakeSpeed(float speed) { impactWakeSpeed_ = speed; }
  /// For a dynamic body: whether its touches count for impactWakeSpeed of kinematic bodies it
  /// strikes. A body driven hard along an animated path moves fast without having been thrown.
  /// True by default.
  bool wakesOthers() const { return wakesOthers_; }
  void SetWakesOthers(bool wakes) { wakesOthers_ = wakes; }
  /// Two kinematic bodies make no contacts (nothing moves from them) unless one of them has this
  /// on: a limb that strikes while it follows its animation. Off by default; static colliders
  /// never touch kinematic bodies.
  bool kinematicContacts() const { return kinematicContacts_; }
  void SetKinematicContacts(bool on);

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  /// Radians per second, world axes.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);
  /// Pose of the body's object as the simulation has it.
  Vec3 position() const;
  Quat rotation() const;
  /// Teleports the body (and its transform) without a velocity.
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  /// Moves to `p` during the next step; a kinematic body gets the matching velocity and pushes others.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);
  /// Centre of mass in world space.
  Vec3 worldCenterOfMass() const;
  /// Velocity of the body at a world point.
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  /// A push away from `position` that falls off linearly to zero at `radius` (0: no falloff), measured
  /// from the point of the body's colliders closest to `position`. `upwardsModifier` moves the
  /// apparent centre down for the direction, so bodies are lifted.
  void AddExplosionForce(float explosionForce, const Vec3& position, float explosionRadius,
                         float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

  internal::BodySlot* slot_ = nullptr;  // owned by the physics world while registered

 private:
  friend struct internal::BodySlot;
  friend struct internal::PhysicsImpl;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool detectCollisions_ = true;
  RigidbodyConstraints constraints_ = RigidbodyConstraintsNone;
  int collisionGroup_ = 0;
  float impactWakeSpeed_ = -1;
  bool wakesOthers_ = true;
  bool kinematicContacts_ = false;
  Vec3 velocity_, angularVelocity_;  // kept while no simulated body exists
};

}  // namespace zen
