// Puppet: a physically simulated copy of an animated character. Every muscle is pulled towards its
// animated bone each physics step (joint drives by the muscle weight, pinning to the bone's world
// pose by the pin weight); after the step the visible bones are blended from the animated pose to
// the simulated one by the mapping weight.
//
// Cost: an alive puppet in Active mode that stands undisturbed and firmly pinned (pin weight at
// least followPinThreshold, muscles on their targets) follows its animation with kinematic
// muscles, like Kinematic mode. A push through AddForce, a hit, a lower pin weight or death make
// it dynamic at once; so does a dynamic body of someone else touching it at wakeSpeed or faster,
// within the physics step of the touch (the hit keeps its momentum), unless that body belongs to
// a living puppet held at full pin. It turns kinematic again
// after resting near its targets for settleTime. Pushes on muscles must go through AddForce (or
// WakeUp first): a kinematic body ignores forces.
//
// Level of detail (PuppetSystem::levelOfDetail): a puppet that follows its animation and that its
// behaviours let go (SetMayLeaveWorld: a soldier standing unhurt), and a frozen corpse, take their
// muscles, joints and loose props out of the physics world together; a living one puts its
// stand-in shape in their place. Whatever wakes it (a push, a hit, a lower pin, a fast body on the
// stand-in) brings everything back at the animated pose with the animated velocities before the
// next physics step, and the pushes land then.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/physics/physics_types.h"
#include "platform/puppet/muscle.h"
#include "platform/puppet/puppet_behaviour.h"
#include "platform/scene/component.h"

namespace zen {

class Puppet : public Behaviour {
 public:
  enum class Mode { Active, Kinematic, Disabled };
  enum class State { Alive, Dead };
  /// Muscle index of the stand-in's collision receiver.
  static constexpr int STAND_IN = -1;

  Puppet() = default;
  /// Copies settings and muscles (refs redirected by Instantiate), not run-time state.
  Puppet(const Puppet& o);
  ~Puppet() override;

  // Tuning (plain data).
  /// Joint drive spring at muscle weight 1, and its damper.
  float muscleSpring = 300;
  float muscleDamper = 20;
  /// Time constant of pinning, seconds: the pin closes 1/e of the distance in this time.
  float pinTime = 0.04f;
  /// Fastest speed at which pinning moves a muscle towards its bone.
  float maxPinSpeed = 3;
  /// Pin strength is pinWeight ^ pinPow: loosely pinned bodies give way much more than linearly.
  float pinPow = 3;
  /// Pin strength falls off with a muscle's distance from its bone: at pin weight w it halves at
  /// pinDistanceFalloff * w / (1 - w) metres (no falloff at 1), so loosely pinned bodies that are
  /// thrown off their pose fall instead of floating back.
  float pinDistanceFalloff = 0.1f;
  /// A hit of unPin u lowers the hit muscle's pin factor by u * unpinScale (neighbours by half).
  float unpinScale = 0.1f;
  /// Pin factor regained per second after a hit.
  float regainPinSpeed = 1;
  /// Seconds over which a dying puppet goes limp, and the muscle weight left to a corpse.
  float deathDuration = 0.5f;
  float deadMuscleWeight = 0.02f;
  /// Forward speed (m/s) given to a dying body's knees (half to its chest) as it goes limp, so it
  /// crumples at once instead of standing balanced on its feet for a while.
  float deathBuckleSpeed = 2.5f;
  /// Kinematic following while undisturbed (see the file comment).
  bool kinematicWhenSettled = true;
  float followPinThreshold = 0.5f;
  /// Slower touches of dynamic bodies (m/s, relative) leave a following puppet kinematic: they
  /// meet an immovable body instead of waking it.
  float wakeSpeed = 4;
  /// Largest distance of a muscle from its bone that counts as settled at full pin; a looser pin
  /// allows settleDistance / pin (a loosely pinned body rests farther from its pose).
  float settleDistance = 0.06f;
  float settleSpeed = 0.4f;
  float settleTime = 0.5f;
  /// A corpse whose muscles rested for this many seconds is frozen in place (kinematic, no cost)
  /// until something dynamic touches it; negative: never.
  float freezeDeadAfter = 2;
  /// With the level of detail on, a corpse still stirring (no muscle faster than 1.5 m/s) this
  /// many seconds after death is frozen anyway; negative: never.
  float deadSettleLimit = 4;
  /// Level of detail: a solid shape on its own kinematic body that stands in for the muscles
  /// while they are out of the world (its object is active exactly then). Optional.
  Ref<Collider> standIn;
  /// Bodies hung from the muscles by joints (carried weapons): while they are dynamic they leave
  /// and re-enter the world with the muscles, joints first out and last in.
  std::vector<Ref<Rigidbody>> props;
  /// Joints of other bodies that may hold a muscle (a leap's or a lift's ties): whenever the
  /// muscles enter the world, those holding one are built again after the muscles' own joints, as
  /// they would stand with the ragdoll always in the world. The solver meets joints in the order
  /// they were built, and a tie met before the limbs' joints throws the limbs differently.
  std::vector<Ref<Joint>> ties;

  // Weights.
  float pinWeight() const { return pinWeight_; }
  void SetPinWeight(float w);
  float muscleWeight() const { return muscleWeight_; }
  void SetMuscleWeight(float w);
  /// 0 shows the animated pose, 1 the simulated one.
  float mappingWeight() const { return mappingWeight_; }
  void SetMappingWeight(float w);
  /// Collisions between this puppet's own muscles (joined muscles never collide). Cheap to switch
  /// (the muscles share one physics collision group).
  bool internalCollisions() const { return internalCollisions_; }
  void SetInternalCollisions(bool on);
  /// The physics collision group of the muscles (given at the puppet's start).
  int collisionGroup() const { return collisionGroup_; }

  Mode mode() const { return mode_; }
  void SetMode(Mode m);
  State state() const { return state_; }
  /// Dead: the muscles go limp over deathDuration and stay simulated; Alive revives.
  void SetState(State s);
  bool isAlive() const { return state_ == State::Alive; }

  /// Root transform of the animated character.
  Transform* targetRoot() const { return targetRoot_.get(); }
  void SetTargetRoot(Transform* t) { targetRoot_ = t; }

  std::vector<Muscle>& muscles() { return muscles_; }
  const std::vector<Muscle>& muscles() const { return muscles_; }
  int muscleCount() const { return int(muscles_.size()); }
  /// Index of the muscle with this rigid body, or -1.
  int IndexOf(const Rigidbody* rb) const;
  /// Appends a muscle (the builder does this); its parent must come before it.
  void AddMuscle(const Muscle& m);

  /// Level of detail: whether the behaviours let the body leave the physics world while it follows
  /// its animation (asked again every step; false by default).
  void SetMayLeaveWorld(bool may) { mayLeaveWorld_ = may; }
  bool mayLeaveWorld() const { return mayLeaveWorld_; }
  /// False while the muscles are out of the physics world (level of detail).
  bool inWorld() const { return inWorld_; }
  /// Out of the world and coming back before the next physics step.
  bool enteringWorld() const { return enterPending_; }
  /// Simulated (in the world, or entering it before the next step): what the physics step pays for.
  bool isSimulated() const { return !following_; }
  bool isFrozen() const { return frozen_; }
  /// Seconds since death (0 while alive).
  float deadTime() const { return deadFor_; }
  /// Seconds a corpse's muscles have rested.
  float restingTime() const { return restingFor_; }
  /// Freezes a corpse where it lies now (no effect on the living).
  void Freeze();
  /// Down and still: no muscle stirs and the root muscle is near the lowest one, as against how
  /// high it stands above it in the animated pose (a corpse that has fallen, or a body lying).
  bool Lies() const;

  /// True while the muscles follow the animation kinematically (undisturbed, Kinematic mode, or
  /// a frozen corpse); false while they are simulated.
  bool isFollowing() const { return following_; }
  /// Makes the muscles dynamic now (no effect in Kinematic or Disabled mode).
  void WakeUp();
  /// Hands a simulated body back to its animation now, as if it had settled (Active mode, alive,
  /// pin weight at least followPinThreshold; otherwise nothing): for bodies that stay near their
  /// animation without ever resting on it, such as one walking on after a touch.
  void Settle();
  /// A force on one muscle; wakes the puppet first so the force is not lost.
  void AddForce(int muscleIndex, const Vec3& force, ForceMode mode = ForceMode::Impulse);
  void AddForceAtPosition(int muscleIndex, const Vec3& force, const Vec3& position,
                          ForceMode mode = ForceMode::Impulse);
  /// A hit on one muscle (see MuscleCollisionReceiver::Hit).
  void Hit(const MuscleHit& hit);

  /// Behaviours registered with this puppet (registration order).
  const std::vector<Ref<PuppetBehaviour>>& behaviours() const { return behaviours_; }
  void RegisterBehaviour(PuppetBehaviour* b);
  void UnregisterBehaviour(PuppetBehaviour* b);
  /// Enables the behaviour whose TypeName is `typeName` and disables the others; false when none.
  bool SwitchToBehaviour(std::string_view typeName);
  /// Total mass of the muscles.
  float mass() const;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  // Called by the puppet system and the collision receiver.
  /// Level of detail, in the system's batch before the physics step: the bodies enter ...
  void EnterWorld();
  /// ... then, once the physics world has them, the drive of the step and the pushes that waited
  /// for them land.
  void FinishEnterWorld();
  void LateStep();
  void RestoreAnimatedPose();
  /// At the end of the frame: the animated pose back, except on a corpse frozen out of the world
  /// whose bones and muscles stood still for a whole frame with a physics step in it (it keeps
  /// showing the same pose until something moves or wakes it).
  void EndFrame();
  void OnMuscleCollision(int muscleIndex, Collision& c);

 private:
  void Initiate();
  void ReadTargets(float dt);
  void RunBehaviourSteps(float dt);
  void FollowKinematically();
  void Drive(float dt);
  void UpdateSettling(float dt);
  void SetFollowing(bool follow);
  /// Physics turned muscles dynamic within a step (impact): take over without touching velocities.
  void TakeOverFromImpact();
  void ApplyWakeSpeed();
  void Buckle();
  void ApplyInternalCollisions();
  void ApplyModeToObjects();
  void SnapMusclesToTargets();
  float EffectivePin(const Muscle& m) const;
  float EffectiveMuscleWeight() const;
  void ActivateBehaviours();
  void LeaveWorld();
  void RequestEnterWorld();
  void UpdateWorldPresence();
  void SetStandInActive(bool active);
  /// Frozen out of the world: nothing moves the muscles until something wakes the corpse.
  bool restsFrozen() const { return frozen_ && !inWorld_ && !enterPending_ && mode_ == Mode::Active; }
  /// A corpse resting frozen whose bones and muscles still stand where they were mapped.
  bool MappingHolds() const;
  /// Nothing moved the bones since the last frame's end nor the muscles since the last mapping,
  /// over at least one physics step.
  bool StoodStill() const;
  /// A touch on the stand-in that lies on one of the muscles' shapes (posed by the animation).
  bool TouchesAMuscle(const Collision& c) const;

  std::vector<Muscle> muscles_;
  Ref<Transform> targetRoot_;
  std::vector<Ref<PuppetBehaviour>> behaviours_;
  float pinWeight_ = 1, muscleWeight_ = 1, mappingWeight_ = 1;
  bool internalCollisions_ = false;
  int collisionGroup_ = 0;
  Mode mode_ = Mode::Active;
  State state_ = State::Alive;
  bool musclesWakeOthers_ = true;

  // Run-time.
  float stateBlend_ = 1;  // 1 alive, falls to 0 while dying
  float settledFor_ = 0, restingFor_ = 0;
  bool initiated_ = false, following_ = false, frozen_ = false, mapped_ = false, mappingKept_ = false;
  // Keeping a corpse's mapping: the bones were watched since the last frame's end, physics steps
  // since, and whether this frame's mapping may be kept.
  bool restoreWatched_ = false, mayKeepMapping_ = false;
  int stepsSinceRestore_ = 0;
  bool wakeRequested_ = false, targetsValid_ = false, appliedInternal_ = true, buckle_ = false;
  // Level of detail.
  struct PendingForce {
    int muscle;
    Vec3 force, position;
    ForceMode mode;
    bool atPosition;
  };
  std::vector<PendingForce> pendingForces_;
  std::vector<Ref<Rigidbody>> propsOut_;
  float deadFor_ = 0;
  bool inWorld_ = true, mayLeaveWorld_ = false, enterPending_ = false, steppedInWorld_ = false;
};

}  // namespace zen
