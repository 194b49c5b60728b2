// PuppetBehaviour: the base of behaviours that steer a ragdoll puppet (knock-downs, getting up).
// The puppet calls the hooks below on every enabled behaviour registered with it, in this order:
//   OnInitiate once before the behaviour's first step, then OnActivate;
//   every physics step OnFixedStep(dt), before the puppet drives its muscles and Bullet steps;
//   OnMuscleHit when a muscle is hit, OnMuscleCollision when a muscle touches something (after
//   the step that made the contact); OnLateStep after the puppet's late step (mapping applied);
//   OnDeactivate when the behaviour is disabled or switched away from;
//   OnReactivate when the puppet returns to Active mode or is revived while the behaviour is active.
#pragma once

#include <string_view>

#include "platform/physics/physics_types.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {

class Puppet;

/// A hit on one muscle (MuscleCollisionReceiver::Hit).
struct MuscleHit {
  int muscleIndex = 0;
  /// How much the muscle's pin weight drops (scaled by Puppet::unpinScale).
  float unPin = 0;
  /// Impulse applied at `position`.
  Vec3 force;
  Vec3 position;
};

/// A contact of one muscle, reported after the physics step.
struct MuscleCollision {
  int muscleIndex = 0;
  /// Valid during the call only.
  const Collision* collision = nullptr;
};

class PuppetBehaviour : public Behaviour {
 public:
  PuppetBehaviour() = default;
  /// Copies settings; the puppet reference is redirected by Instantiate, run-time flags reset.
  PuppetBehaviour(const PuppetBehaviour& o) : Behaviour(o), puppet(o.puppet) {}

  /// The puppet this behaviour steers. Scene-set, or found above this object when left empty.
  Ref<Puppet> puppet;

  /// Fixed type name of the behaviour, used by PuppetEvent::switchToBehaviour.
  virtual std::string_view TypeName() const = 0;

  virtual void OnInitiate() {}
  virtual void OnActivate() {}
  virtual void OnReactivate() {}
  virtual void OnDeactivate() {}
  virtual void OnFixedStep(float deltaTime) {}
  virtual void OnLateStep() {}
  virtual void OnMuscleHit(const MuscleHit& hit) {}
  virtual void OnMuscleCollision(const MuscleCollision& collision) {}

  /// Initiated and activated by the puppet (reset when deactivated).
  bool isActivated() const { return activated_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Puppet;
  bool initiated_ = false;
  bool activated_ = false;
};

}  // namespace zen
