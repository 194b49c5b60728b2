// PhysicsWorld: the simulation of one World, as a subsystem. It steps Bullet once per fixed step
// (after the components' FixedUpdate), moves transforms to follow their bodies and then delivers
// the step's trigger and collision messages:
//   OnTriggerEnter(Collider&), OnTriggerStay(Collider&), OnTriggerExit(Collider&),
//   OnCollisionEnter(Collision&), OnCollisionExit(Collision&)
// to the components of each collider's object and of its rigid body's object.
// Get it with world.GetOrAddSubsystem<PhysicsWorld>(); the physics components do so themselves.
#pragma once

#include <memory>
#include <vector>

#include "platform/scene/math.h"
#include "platform/scene/world.h"

namespace zen {

class Rigidbody;

namespace internal {
struct PhysicsImpl;
}

class PhysicsWorld : public Subsystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  /// The physics world of the current World, created on first use.
  static PhysicsWorld& Current();

  Vec3 gravity() const;
  void SetGravity(const Vec3& g);
  /// Constraint solver iterations per step (10 by default; fewer is faster and softer).
  int solverIterations() const;
  void SetSolverIterations(int n);
  /// Whether OnTriggerStay is sent every step while a trigger overlaps (off by default: it costs).
  bool sendTriggerStay() const { return sendTriggerStay_; }
  void SetSendTriggerStay(bool s) { sendTriggerStay_ = s; }

  /// Self-collision of a collision group in this world (see Physics::SetGroupSelfCollision).
  void SetGroupSelfCollision(int group, bool collide);
  bool groupSelfCollision(int group) const;
  /// Kinematic bodies turned dynamic by impacts so far (Rigidbody::SetImpactWakeSpeed).
  int impactWakeCount() const;

  /// Runs one simulation step of Time::fixedDeltaTime now (what FixedStep does).
  void Step();
  /// Applies pending changes (new colliders, layers, moved transforms) without stepping; queries do this.
  void SyncTransforms();
  /// Builds what was added, removed or reshaped since (bodies, colliders, joints) without moving
  /// anything: bodies that just came into the world can take pushes before the next step.
  void ResolveStructure();
  /// For bodies that leave the world together right after (a ragdoll's muscles and props, each
  /// disabled at once): their pairs, and those of their triggers, go in one pass over the pair
  /// cache, not in two passes per object as each leaves. Until they have left they collide with
  /// nothing.
  void DropPairsOf(const std::vector<Rigidbody*>& leaving);

  /// Number of rigid bodies, static colliders and joints in the simulation (for tests and tools).
  int bodyCount() const;
  int staticCount() const;
  int jointCount() const;
  /// Trigger and collision pairs currently in contact.
  int contactPairCount() const;
  /// Census of the Bullet world: collision objects in it, those awake (whose boxes each step
  /// updates), constraints.
  int objectCount() const;
  int activeObjectCount() const;
  int constraintCount() const;
  /// Rigid bodies Bullet has taken out of the simulation (a box that overflowed the broadphase).
  int lostBodyCount() const;
  /// Bullet's own step time of the last step, seconds (excludes this layer's work).
  double lastSimulationSeconds() const;

  void FixedStep() override;
  void SceneUnloading() override;

  internal::PhysicsImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<internal::PhysicsImpl> impl_;
  bool sendTriggerStay_ = false;
};

}  // namespace zen
