#include "platform/puppet/puppet.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/puppet/puppet_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace zen {

namespace {

/// Rotation vector (axis * radians) of q, taking the short way round.
Vec3 RotationVector(Quat q) {
  q = q.Normalized();
  if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
  float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (s < 1e-7f) return {q.x * 2, q.y * 2, q.z * 2};
  float angle = 2 * std::atan2(s, q.w);
  return Vec3{q.x, q.y, q.z} * (angle / s);
}

Vec3 ClampLength(const Vec3& v, float max) {
  float l = v.Length();
  return l > max ? v * (max / l) : v;
}

/// Fastest a corpse's muscle moves (m/s) for the settle limit to freeze it.
constexpr float kStirSpeed = 1.5f;
/// A body lies when its root muscle is this share of its standing height (above its lowest
/// muscle) or less above the lowest muscle: a kneeling or sitting body stands higher.
constexpr float kLyingHeight = 0.35f;

bool LevelOfDetail(const Component& c) {
  const PuppetSystem* s = c.gameObject().world().GetSubsystem<PuppetSystem>();
  return s && s->levelOfDetail();
}

/// Joints on a prop's object and colliders of its shape (its subtree down to other bodies).
/// Buffers kept for their capacity: leaving and entering the world allocates nothing.
template <typename F>
void ForPropParts(Rigidbody& prop, F&& f) {
  static std::vector<Joint*> joints;
  static std::vector<Collider*> colliders;
  joints.clear();
  colliders.clear();
  prop.gameObject().GetComponents(joints);
  for (Joint* j : joints) f(static_cast<Component&>(*j));
  prop.gameObject().GetComponentsInChildren(colliders, true);
  for (Collider* c : colliders) {
    const Rigidbody* owner = c->gameObject().GetComponentInParent<Rigidbody>();
    if (owner == &prop || !owner) f(static_cast<Component&>(*c));
  }
}

}  // namespace

Puppet::Puppet(const Puppet& o)
    : Behaviour(o),
      muscleSpring(o.muscleSpring),
      muscleDamper(o.muscleDamper),
      pinTime(o.pinTime),
      maxPinSpeed(o.maxPinSpeed),
      pinPow(o.pinPow),
      pinDistanceFalloff(o.pinDistanceFalloff),
      unpinScale(o.unpinScale),
      regainPinSpeed(o.regainPinSpeed),
      deathDuration(o.deathDuration),
      deadMuscleWeight(o.deadMuscleWeight),
      deathBuckleSpeed(o.deathBuckleSpeed),
      kinematicWhenSettled(o.kinematicWhenSettled),
      followPinThreshold(o.followPinThreshold),
      wakeSpeed(o.wakeSpeed),
      settleDistance(o.settleDistance),
      settleSpeed(o.settleSpeed),
      settleTime(o.settleTime),
      freezeDeadAfter(o.freezeDeadAfter),
      deadSettleLimit(o.deadSettleLimit),
      standIn(o.standIn),
      props(o.props),
      ties(o.ties),
      muscles_(o.muscles_),
      targetRoot_(o.targetRoot_),
      behaviours_(o.behaviours_),
      pinWeight_(o.pinWeight_),
      muscleWeight_(o.muscleWeight_),
      mappingWeight_(o.mappingWeight_),
      internalCollisions_(o.internalCollisions_),
      mode_(o.mode_),
      state_(o.state_) {
  for (auto& m : muscles_) {
    m.appliedSpring = -1;
    m.hasTarget = false;
  }
}

Puppet::~Puppet() = default;

void Puppet::SetPinWeight(float w) { pinWeight_ = Clamp01(w); }
void Puppet::SetMuscleWeight(float w) { muscleWeight_ = Clamp01(w); }
void Puppet::SetMappingWeight(float w) { mappingWeight_ = Clamp01(w); }

void Puppet::SetInternalCollisions(bool on) {
  internalCollisions_ = on;
  if (initiated_) ApplyInternalCollisions();
}

int Puppet::IndexOf(const Rigidbody* rb) const {
  if (!rb) return -1;
  for (size_t i = 0; i < muscles_.size(); ++i)
    if (muscles_[i].rigidbody.get() == rb) return int(i);
  return -1;
}

void Puppet::AddMuscle(const Muscle& m) {
  Muscle copy = m;
  if (copy.parentIndex >= int(muscles_.size())) {
    Log::Warningf("Puppet '%s': muscle parent %d must come before the muscle; made it a root", name().c_str(),
                  copy.parentIndex);
    copy.parentIndex = -1;
  }
  if (copy.transform && copy.parentIndex >= 0 && muscles_[size_t(copy.parentIndex)].transform)
    copy.restLocal =
        muscles_[size_t(copy.parentIndex)].transform->rotation().Inverse() * copy.transform->rotation();
  muscles_.push_back(copy);
}

float Puppet::mass() const {
  float total = 0;
  for (auto& m : muscles_)
    if (m.rigidbody) total += m.rigidbody->mass();
  return total;
}

// --- Lifecycle -------------------------------------------------------------------------------

void Puppet::OnEnable() { gameObject().world().GetOrAddSubsystem<PuppetSystem>().Add(this); }

void Puppet::OnDisable() {
  RestoreAnimatedPose();
  enterPending_ = false;
  gameObject().world().GetOrAddSubsystem<PuppetSystem>().Remove(this);
}

void Puppet::Start() { Initiate(); }

void Puppet::Initiate() {
  if (initiated_) return;
  initiated_ = true;
  if (!targetRoot_) Log::Warningf("Puppet '%s' has no target root", name().c_str());
  for (auto& m : muscles_) m.pinWeightMlp = Clamp01(m.pinWeightMlp);
  collisionGroup_ = Physics::NewCollisionGroup();
  for (auto& m : muscles_)
    if (m.rigidbody) m.rigidbody->SetCollisionGroup(collisionGroup_);
  appliedInternal_ = !internalCollisions_;
  ApplyInternalCollisions();
  ReadTargets(Time::fixedDeltaTime());
  targetsValid_ = false;
  ApplyModeToObjects();
  if (mode_ == Mode::Kinematic)
    SetFollowing(true);
  else if (mode_ == Mode::Active)
    SetFollowing(kinematicWhenSettled && isAlive() && pinWeight_ >= followPinThreshold);
  ActivateBehaviours();
}

void Puppet::ApplyModeToObjects() {
  bool active = mode_ != Mode::Disabled;
  for (auto& m : muscles_)
    if (m.transform && m.transform->gameObject().activeSelf() != active)
      m.transform->gameObject().SetActive(active);
}

void Puppet::SetMode(Mode m) {
  if (m == mode_) return;
  Mode old = mode_;
  mode_ = m;
  if (!initiated_) return;
  if (mappingKept_) RestoreAnimatedPose();
  if (old == Mode::Disabled) {
    ApplyModeToObjects();
    ApplyInternalCollisions();
    ReadTargets(Time::fixedDeltaTime());
    targetsValid_ = false;
    SnapMusclesToTargets();
  } else if (m == Mode::Disabled) {
    RestoreAnimatedPose();
    ApplyModeToObjects();
    return;
  }
  frozen_ = false;
  settledFor_ = 0;
  if (m == Mode::Kinematic) {
    SetFollowing(true);
  } else {
    // Back to Active: a body that followed the animation stands on its targets and keeps following.
    bool follow = old == Mode::Disabled ? true : following_;
    SetFollowing(follow && kinematicWhenSettled && isAlive() && pinWeight_ >= followPinThreshold);
    for (auto& b : behaviours_)
      if (b && b->activated_ && b->isActiveAndEnabled()) b->OnReactivate();
  }
}

void Puppet::SetState(State s) {
  if (s == state_) return;
  if (mappingKept_) RestoreAnimatedPose();
  state_ = s;
  if (s == State::Dead) {
    if (mode_ == Mode::Kinematic) SetMode(Mode::Active);
    wakeRequested_ = true;
    buckle_ = true;
    restingFor_ = 0;
  } else {
    stateBlend_ = 1;
    buckle_ = false;
    frozen_ = false;
    wakeRequested_ = true;
    for (auto& b : behaviours_)
      if (b && b->activated_ && b->isActiveAndEnabled()) b->OnReactivate();
  }
}

// --- Behaviours ------------------------------------------------------------------------------

void Puppet::RegisterBehaviour(PuppetBehaviour* b) {
  if (!b) return;
  for (auto& r : behaviours_)
    if (r.get() == b) return;
  std::erase_if(behaviours_, [](const Ref<PuppetBehaviour>& r) { return !r; });
  behaviours_.push_back(b);
}

void Puppet::UnregisterBehaviour(PuppetBehaviour* b) {
  std::erase_if(behaviours_, [b](const Ref<PuppetBehaviour>& r) { return !r || r.get() == b; });
}

void Puppet::ActivateBehaviours() {
  if (!initiated_) return;
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    PuppetBehaviour* b = behaviours_[i].get();
    if (!b || !b->isActiveAndEnabled()) continue;
    if (!b->initiated_) {
      b->initiated_ = true;
      b->OnInitiate();
    }
    if (!b->activated_) {
      b->activated_ = true;
      b->OnActivate();
    }
  }
}

bool Puppet::SwitchToBehaviour(std::string_view typeName) {
  PuppetBehaviour* target = nullptr;
  for (auto& r : behaviours_)
    if (r && r->TypeName() == typeName) target = r.get();
  if (!target) {
    Log::Warningf("Puppet '%s': no behaviour of type '%.*s' to switch to", name().c_str(),
                  int(typeName.size()), typeName.data());
    return false;
  }
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    PuppetBehaviour* b = behaviours_[i].get();
    if (b && b != target && b->enabled()) b->SetEnabled(false);
  }
  target->SetEnabled(true);
  ActivateBehaviours();
  return true;
}

void Puppet::RunBehaviourSteps(float dt) {
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    PuppetBehaviour* b = behaviours_[i].get();
    if (b && b->activated_ && b->isActiveAndEnabled()) b->OnFixedStep(dt);
  }
}

// --- Forces, hits, contacts --------------------------------------------------------------------

void Puppet::WakeUp() {
  if (mode_ != Mode::Active || !initiated_) return;
  if (mappingKept_) RestoreAnimatedPose();  // the drive reads the animated bones
  wakeRequested_ = false;
  settledFor_ = 0;
  restingFor_ = 0;
  frozen_ = false;
  if (following_) SetFollowing(false);
  // Out of the world the bodies keep what waking gave them (dynamic, the animated velocities) and
  // come back before the next step.
  if (!inWorld_) RequestEnterWorld();
}

void Puppet::AddForce(int i, const Vec3& force, ForceMode fm) {
  if (i < 0 || i >= muscleCount() || !muscles_[size_t(i)].rigidbody) {
    Log::Warningf("Puppet '%s': no muscle %d to push", name().c_str(), i);
    return;
  }
  WakeUp();
  if (enterPending_) {
    pendingForces_.push_back({i, force, {}, fm, false});
    return;
  }
  muscles_[size_t(i)].rigidbody->AddForce(force, fm);
}

void Puppet::AddForceAtPosition(int i, const Vec3& force, const Vec3& position, ForceMode fm) {
  if (i < 0 || i >= muscleCount() || !muscles_[size_t(i)].rigidbody) {
    Log::Warningf("Puppet '%s': no muscle %d to push", name().c_str(), i);
    return;
  }
  WakeUp();
  if (enterPending_) {
    pendingForces_.push_back({i, force, position, fm, true});
    return;
  }
  muscles_[size_t(i)].rigidbody->AddForceAtPosition(force, position, fm);
}

void Puppet::Hit(const MuscleHit& hit) {
  if (hit.muscleIndex < 0 || hit.muscleIndex >= muscleCount()) {
    Log::Warningf("Puppet '%s': hit on missing muscle %d", name().c_str(), hit.muscleIndex);
    return;
  }
  float drop = std::max(0.f, hit.unPin) * unpinScale;
  Muscle& m = muscles_[size_t(hit.muscleIndex)];
  m.pinWeightMlp = std::max(0.f, m.pinWeightMlp - drop);
  // Neighbours loosen by half, so a limb does not hang on a rigid body.
  for (auto& n : muscles_) {
    bool neighbour = (&n != &m) && (n.parentIndex == hit.muscleIndex ||
                                    (m.parentIndex >= 0 && &n == &muscles_[size_t(m.parentIndex)]));
    if (neighbour) n.pinWeightMlp = std::max(0.f, n.pinWeightMlp - drop * 0.5f);
  }
  if (mode_ == Mode::Active) AddForceAtPosition(hit.muscleIndex, hit.force, hit.position, ForceMode::Impulse);
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    PuppetBehaviour* b = behaviours_[i].get();
    if (b && b->activated_ && b->isActiveAndEnabled()) b->OnMuscleHit(hit);
  }
}

void Puppet::OnMuscleCollision(int i, Collision& c) {
  if (i == STAND_IN) {
    // A fast body striking the stand-in wakes the ragdoll, as it would have struck its muscles.
    // The capsule is rounder than the limbs: only a touch on the way to a muscle counts.
    if (!inWorld_ && mode_ == Mode::Active && c.rigidbody && !c.rigidbody->isKinematic() &&
        c.rigidbody->wakesOthers() && c.relativeVelocity.SqrLength() >= wakeSpeed * wakeSpeed &&
        TouchesAMuscle(c))
      wakeRequested_ = true;
    return;
  }
  if (i < 0 || i >= muscleCount()) return;
  // Something simulated touched a body that follows its animation: simulate from the next step.
  // A touch the physics did not take for an impact (it wakes fast ones within the step).
  if (following_ && mode_ == Mode::Active && c.rigidbody && !c.rigidbody->isKinematic() &&
      c.rigidbody->wakesOthers() && IndexOf(c.rigidbody) < 0 &&
      c.relativeVelocity.SqrLength() >= wakeSpeed * wakeSpeed)
    wakeRequested_ = true;
  MuscleCollision mc{i, &c};
  for (size_t k = 0; k < behaviours_.size(); ++k) {
    PuppetBehaviour* b = behaviours_[k].get();
    if (b && b->activated_ && b->isActiveAndEnabled()) b->OnMuscleCollision(mc);
  }
}

bool Puppet::TouchesAMuscle(const Collision& c) const {
  // Where the striking body, going on the way it came, would meet a muscle (the muscles follow the
  // animation out of the world; the geometry of their shapes needs no physics world).
  constexpr float kReach = 0.08f, kDepth = 0.4f, kStep = 0.05f;
  const Vec3 way = c.relativeVelocity.Normalized();
  for (const ContactPoint& cp : c.contacts)
    for (float t = 0; t <= kDepth; t += kStep) {
      const Vec3 p = cp.point + way * t;
      for (const Muscle& m : muscles_)
        if (const Collider* mc = m.collider.get();
            mc && (mc->ClosestPoint(p) - p).SqrLength() <= kReach * kReach)
          return true;
    }
  return false;
}

// --- The physics step ------------------------------------------------------------------------

float Puppet::EffectivePin(const Muscle& m) const {
  return pinWeight_ * m.pinWeightMlp * stateBlend_ * stateBlend_;
}

float Puppet::EffectiveMuscleWeight() const {
  return muscleWeight_ * (deadMuscleWeight + (1 - deadMuscleWeight) * stateBlend_);
}

void Puppet::FixedUpdate() {
  if (!initiated_) Initiate();
  if (mappingKept_ && !restsFrozen()) RestoreAnimatedPose();  // woken: the targets are read anew
  ++stepsSinceRestore_;
  float dt = Time::fixedDeltaTime();
  ActivateBehaviours();
  RunBehaviourSteps(dt);

  if (state_ == State::Dead && stateBlend_ > 0)
    stateBlend_ = deathDuration > 0 ? std::max(0.f, stateBlend_ - dt / deathDuration) : 0.f;
  deadFor_ = state_ == State::Dead ? deadFor_ + dt : 0.f;
  if (!inWorld_ && frozen_ && !enterPending_) {
    UpdateWorldPresence();  // a frozen corpse out of the world costs nothing more
    return;
  }
  for (auto& m : muscles_) m.pinWeightMlp = std::min(1.f, m.pinWeightMlp + regainPinSpeed * dt);

  if (mode_ == Mode::Disabled) return;
  ReadTargets(dt);
  // Held at full pin the body goes where its animation goes: its touches are the animation's, not
  // a throw, and would wake a dense crowd around it one after another.
  const bool wakes = !isAlive() || pinWeight_ < 1;
  if (wakes != musclesWakeOthers_) {
    musclesWakeOthers_ = wakes;
    for (auto& m : muscles_)
      if (Rigidbody* rb = m.rigidbody.get()) rb->SetWakesOthers(wakes);
  }

  if (following_ && mode_ == Mode::Active) {
    for (auto& m : muscles_)
      if (m.rigidbody && !m.rigidbody->isKinematic()) {
        TakeOverFromImpact();
        break;
      }
  }
  if (mode_ == Mode::Active && following_ && !frozen_) {
    bool keep = kinematicWhenSettled && isAlive() && !wakeRequested_;
    for (auto& m : muscles_)
      if (EffectivePin(m) < followPinThreshold) keep = false;
    if (!keep) WakeUp();
  }
  if (wakeRequested_) WakeUp();

  if (following_) {
    if (!frozen_) FollowKinematically();
    UpdateWorldPresence();
    return;
  }
  UpdateSettling(dt);
  if (following_) {
    if (!frozen_) FollowKinematically();
    UpdateWorldPresence();
    return;
  }
  if (buckle_ && stateBlend_ <= 0.75f) Buckle();  // once the pins have mostly let go
  Drive(dt);
}

void Puppet::Buckle() {
  buckle_ = false;
  if (deathBuckleSpeed <= 0 || muscles_.empty() || !muscles_[0].transform) return;
  Vec3 forward = muscles_[0].transform->forward();
  forward.y = 0;
  forward = forward.Normalized();
  for (auto& m : muscles_) {
    Rigidbody* rb = m.rigidbody.get();
    if (!rb || rb->isKinematic()) continue;
    // Knees forward (the calf's top, below a thigh) and the chest after them.
    bool calf = m.group == MuscleGroup::Leg && m.parentIndex >= 0 &&
                muscles_[size_t(m.parentIndex)].group == MuscleGroup::Leg;
    if (calf)
      rb->AddForceAtPosition(forward * deathBuckleSpeed * rb->mass(), m.transform->position(),
                             ForceMode::Impulse);
    else if (m.group == MuscleGroup::Spine)
      rb->AddForce(forward * (0.5f * deathBuckleSpeed), ForceMode::VelocityChange);
  }
}

void Puppet::ReadTargets(float dt) {
  float inv = dt > 0 ? 1 / dt : 0;
  for (auto& m : muscles_) {
    if (!m.target) continue;
    Vec3 p = m.target->position();
    Quat q = m.target->rotation();
    if (targetsValid_ && m.hasTarget) {
      m.targetVelocity = ClampLength((p - m.targetPosition) * inv, 2 * maxPinSpeed);
      m.targetAngularVelocity = ClampLength(RotationVector(q * m.targetRotation.Inverse()) * inv, 30.f);
    } else {
      m.targetVelocity = {};
      m.targetAngularVelocity = {};
    }
    m.targetPosition = p;
    m.targetRotation = q;
    m.hasTarget = true;
  }
  targetsValid_ = true;
}

void Puppet::FollowKinematically() {
  for (auto& m : muscles_)
    if (m.transform && m.hasTarget) m.transform->SetPositionAndRotation(m.targetPosition, m.targetRotation);
}

void Puppet::SnapMusclesToTargets() {
  for (auto& m : muscles_) {
    if (!m.rigidbody || !m.hasTarget) continue;
    m.rigidbody->SetPosition(m.targetPosition);
    m.rigidbody->SetRotation(m.targetRotation);
    if (!m.rigidbody->isKinematic()) {
      m.rigidbody->SetVelocity({});
      m.rigidbody->SetAngularVelocity({});
    }
  }
}

void Puppet::Settle() {
  if (following_ || mode_ != Mode::Active || !initiated_ || !isAlive() || pinWeight_ < followPinThreshold)
    return;
  wakeRequested_ = false;
  SetFollowing(true);
}

void Puppet::SetFollowing(bool follow) {
  following_ = follow;
  settledFor_ = 0;
  for (auto& m : muscles_) {
    Rigidbody* rb = m.rigidbody.get();
    if (!rb) continue;
    if (rb->isKinematic() != follow) rb->SetKinematic(follow);
    if (!follow) {
      rb->SetVelocity(m.targetVelocity);
      rb->SetAngularVelocity(m.targetAngularVelocity);
      rb->WakeUp();
    }
  }
  if (!follow) {
    // Drives are re-applied from scratch, the joint may have been rebuilt meanwhile.
    for (auto& m : muscles_) m.appliedSpring = -1;
  }
  ApplyWakeSpeed();
}

void Puppet::ApplyWakeSpeed() {
  // Only an Active puppet is woken by impacts; Kinematic mode stays kinematic whatever hits it.
  float speed = mode_ == Mode::Active ? std::max(wakeSpeed, 0.f) : -1.f;
  for (auto& m : muscles_)
    if (Rigidbody* rb = m.rigidbody.get(); rb && rb->impactWakeSpeed() != speed)
      rb->SetImpactWakeSpeed(speed);
}

void Puppet::TakeOverFromImpact() {
  following_ = false;
  frozen_ = false;
  wakeRequested_ = false;
  settledFor_ = 0;
  restingFor_ = 0;
  for (auto& m : muscles_) {
    m.appliedSpring = -1;
    Rigidbody* rb = m.rigidbody.get();
    if (rb && rb->isKinematic()) {
      rb->SetKinematic(false);
      rb->SetVelocity(m.targetVelocity);
      rb->SetAngularVelocity(m.targetAngularVelocity);
    }
  }
}

void Puppet::UpdateSettling(float dt) {
  if (mode_ != Mode::Active) return;
  if (!isAlive()) {
    // A corpse at rest is frozen until something dynamic touches it.
    if (freezeDeadAfter < 0 || stateBlend_ > 0) return;
    bool resting = true;
    for (auto& m : muscles_)
      if (m.rigidbody && m.rigidbody->velocity().SqrLength() > 0.15f * 0.15f) resting = false;
    restingFor_ = resting ? restingFor_ + dt : 0;
    // Past the settle limit a corpse that only stirs (struck again and again where it lies) is
    // frozen too; one that falls or is carried off is not.
    bool stirring = true;
    for (auto& m : muscles_)
      if (m.rigidbody && m.rigidbody->velocity().SqrLength() > kStirSpeed * kStirSpeed) stirring = false;
    const bool tooLong =
        stirring && deadSettleLimit >= 0 && deadFor_ >= deadSettleLimit && LevelOfDetail(*this);
    if (restingFor_ >= freezeDeadAfter || tooLong) {
      frozen_ = true;
      SetFollowing(true);
    }
    return;
  }
  if (!kinematicWhenSettled) return;
  bool settled = true;
  for (auto& m : muscles_) {
    Rigidbody* rb = m.rigidbody.get();
    if (!rb || !m.transform) continue;
    float w = EffectivePin(m);
    if (w < followPinThreshold) {
      settled = false;
      break;
    }
    Vec3 p = m.transform->position();
    float near = settleDistance / std::max(w, 0.01f);
    if ((p - m.targetPosition).SqrLength() > near * near) {
      settled = false;
      break;
    }
    if ((rb->GetPointVelocity(p) - m.targetVelocity).SqrLength() > settleSpeed * settleSpeed) {
      settled = false;
      break;
    }
  }
  settledFor_ = settled ? settledFor_ + dt : 0;
  if (settledFor_ >= settleTime) SetFollowing(true);
}

void Puppet::Drive(float dt) {
  float mw = EffectiveMuscleWeight();
  float tau = std::max(pinTime, 2 * dt);
  for (size_t i = 0; i < muscles_.size(); ++i) {
    Muscle& m = muscles_[i];
    Rigidbody* rb = m.rigidbody.get();
    if (!rb || !m.transform || !m.hasTarget) continue;

    // Joint drive towards the bone's rotation relative to its parent bone.
    if (ConfigurableJoint* j = m.joint.get(); j && m.parentIndex >= 0) {
      const Muscle& parent = muscles_[size_t(m.parentIndex)];
      float spring = muscleSpring * mw * m.muscleWeightMlp;
      if (std::fabs(spring - m.appliedSpring) > 1e-4f * muscleSpring) {
        JointDrive d;
        d.positionSpring = spring;
        d.positionDamper = muscleDamper * std::max(mw * m.muscleWeightMlp, 0.1f);
        j->SetAngularXDrive(d);
        j->SetAngularYZDrive(d);
        m.appliedSpring = spring;
      }
      if (spring > 0) {
        Quat desiredLocal = parent.targetRotation.Inverse() * m.targetRotation;
        // The tone a corpse keeps pulls towards the rest pose, not the stride it died in: held
        // towards a bent knee, a calf that came to stand upright on a body lying face down stayed
        // up, the drive against its weight.
        if (stateBlend_ < 1) desiredLocal = Slerp(m.restLocal, desiredLocal, stateBlend_);
        Quat target = m.jointFrame.Inverse() * (desiredLocal.Inverse() * m.restLocal) * m.jointFrame;
        if (!(target == j->targetRotation())) j->SetTargetRotation(target.Normalized());
      }
    }

    // Pinning to the bone's world pose.
    float w = EffectivePin(m);
    if (w <= 0) continue;
    Vec3 p = m.transform->position();
    Vec3 e = m.targetPosition - p;
    float d = e.Length();
    float falloff = 1;
    if (w < 0.999f) {
      float fd = std::max(1e-3f, pinDistanceFalloff * w / (1 - w));
      falloff = 1 / (1 + (d / fd) * (d / fd));
    }
    float s = std::pow(w, pinPow) * falloff;
    Vec3 wantV = ClampLength(e / tau, maxPinSpeed) + m.targetVelocity;
    rb->AddForce((wantV - rb->GetPointVelocity(p)) * s, ForceMode::VelocityChange);
    Vec3 rotErr = RotationVector(m.targetRotation * m.transform->rotation().Inverse());
    Vec3 wantW = ClampLength(rotErr / tau, 20.f) + m.targetAngularVelocity;
    rb->AddTorque((wantW - rb->angularVelocity()) * s, ForceMode::VelocityChange);
  }
}

void Puppet::ApplyInternalCollisions() {
  if (appliedInternal_ == internalCollisions_ || collisionGroup_ <= 0) return;
  appliedInternal_ = internalCollisions_;
  // Joined muscles never collide either way: their joints keep them apart.
  gameObject().world().GetOrAddSubsystem<PhysicsWorld>().SetGroupSelfCollision(collisionGroup_,
                                                                               internalCollisions_);
}

// --- Mapping ---------------------------------------------------------------------------------

void Puppet::LateStep() {
  if (!initiated_) return;
  bool simulated = mode_ == Mode::Active && (!following_ || frozen_);
  if (mappingKept_ && !MappingHolds()) RestoreAnimatedPose();
  if (simulated && mappingWeight_ > 0 && !mapped_) {
    mayKeepMapping_ = StoodStill();
    // Read the animated world pose of every mapped bone first: moving a parent moves its children.
    for (auto& m : muscles_) {
      if (!m.target) continue;
      m.mappedLocalPosition = m.target->localPosition();
      m.mappedLocalRotation = m.target->localRotation();
      m.animatedPosition = m.target->position();
      m.animatedRotation = m.target->rotation();
    }
    for (size_t i = 0; i < muscles_.size(); ++i) {
      Muscle& m = muscles_[i];
      if (!m.target || !m.transform) continue;
      Quat r = mappingWeight_ >= 1 ? m.transform->rotation()
                                   : Slerp(m.animatedRotation, m.transform->rotation(), mappingWeight_);
      if (m.parentIndex < 0) {
        Vec3 p = Lerp(m.animatedPosition, m.transform->position(), mappingWeight_);
        m.target->SetPositionAndRotation(p, r);
      } else {
        m.target->SetRotation(r);
      }
    }
    mapped_ = true;
    if (restsFrozen())
      for (auto& m : muscles_) {
        if (m.target) m.mappedTargetVersion = m.target->changeVersion();
        if (m.transform) m.mappedVersion = m.transform->changeVersion();
      }
  }
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    PuppetBehaviour* b = behaviours_[i].get();
    if (b && b->activated_ && b->isActiveAndEnabled()) b->OnLateStep();
  }
}

bool Puppet::StoodStill() const {
  if (!restoreWatched_ || stepsSinceRestore_ == 0 || !restsFrozen()) return false;
  for (const Muscle& m : muscles_)
    if ((m.target && m.target->changeVersion() != m.restoredTargetVersion) ||
        (m.transform && m.transform->changeVersion() != m.mappedVersion))
      return false;
  return true;
}

bool Puppet::MappingHolds() const {
  if (!mapped_ || !restsFrozen()) return false;
  for (const Muscle& m : muscles_)
    if ((m.target && m.target->changeVersion() != m.mappedTargetVersion) ||
        (m.transform && m.transform->changeVersion() != m.mappedVersion))
      return false;
  return true;
}

void Puppet::EndFrame() {
  // A frozen corpse's animator is still and nothing reads its targets while it rests: mapping it
  // again each frame would write the same pose over the same pose. Only once a whole physics step
  // left its bones where they were: until then the game may still draw its character after it,
  // reading the animated bones.
  const bool keep = (mayKeepMapping_ || mappingKept_) && MappingHolds();
  mayKeepMapping_ = false;
  if (keep) {
    mappingKept_ = true;
    return;
  }
  RestoreAnimatedPose();
  restoreWatched_ = restsFrozen();
  stepsSinceRestore_ = 0;
  if (restoreWatched_)
    for (auto& m : muscles_)
      if (m.target) m.restoredTargetVersion = m.target->changeVersion();
}

void Puppet::RestoreAnimatedPose() {
  mappingKept_ = false;
  restoreWatched_ = false;
  if (!mapped_) return;
  mapped_ = false;
  // Children first would not matter: local poses are independent of the parents.
  for (auto& m : muscles_)
    if (m.target) m.target->SetLocalPositionAndRotation(m.mappedLocalPosition, m.mappedLocalRotation);
}

}  // namespace zen

namespace zen {

// --- Level of detail -------------------------------------------------------------------------

void Puppet::Freeze() {
  if (isAlive() || !initiated_ || mode_ != Mode::Active || frozen_) return;
  wakeRequested_ = false;
  frozen_ = true;
  SetFollowing(true);
  UpdateWorldPresence();
}

bool Puppet::Lies() const {
  if (muscles_.empty() || !muscles_[0].transform || !muscles_[0].hasTarget) return false;
  float lowest = 1e30f, lowestTarget = 1e30f;
  for (const Muscle& m : muscles_) {
    if (!m.transform || !m.rigidbody) continue;
    if (m.rigidbody->velocity().SqrLength() > kStirSpeed * kStirSpeed) return false;
    lowest = std::min(lowest, m.transform->position().y);
    if (m.hasTarget) lowestTarget = std::min(lowestTarget, m.targetPosition.y);
  }
  const float standing = muscles_[0].targetPosition.y - lowestTarget;
  return standing > 0 && muscles_[0].transform->position().y - lowest < kLyingHeight * standing;
}

void Puppet::SetStandInActive(bool active) {
  Collider* c = standIn.get();
  if (!c) return;
  GameObject& go = c->gameObject();
  if (go.activeSelf() == active) return;
  if (active) {
    // It starts where the body stands: a kinematic body moved from afar would sweep through others.
    if (Rigidbody* rb = go.GetComponent<Rigidbody>()) rb->SetVelocity({});
  }
  go.SetActive(active);
}

void Puppet::UpdateWorldPresence() {
  if (!initiated_ || enterPending_) return;
  // The joints take their rest pose in the first physics step: only then may the bodies leave.
  if (!steppedInWorld_) {
    steppedInWorld_ = inWorld_;
    return;
  }
  const bool out = LevelOfDetail(*this) && mode_ != Mode::Disabled && following_ && !wakeRequested_ &&
                   (frozen_ || (isAlive() && mayLeaveWorld_));
  if (out && inWorld_)
    LeaveWorld();
  else if (!out && !inWorld_)
    RequestEnterWorld();
}

void Puppet::LeaveWorld() {
  inWorld_ = false;
  propsOut_.reserve(props.size());
  // Joints before the bodies they join (a joint to a body that left would pin it to the world).
  propsOut_.clear();
  for (auto& r : props) {
    Rigidbody* rb = r.get();
    if (!rb || !rb->enabled() || rb->isKinematic()) continue;
    ForPropParts(*rb, [](Component& c) {
      if (dynamic_cast<Joint*>(&c)) c.SetEnabled(false);
    });
    propsOut_.emplace_back(rb);
  }
  // Their pairs go in one pass over the physics world's pairs, not two per body as each leaves.
  static std::vector<Rigidbody*> leaving;  // kept for its capacity
  leaving.clear();
  for (auto& r : propsOut_) leaving.push_back(r.get());
  for (auto& m : muscles_)
    if (Rigidbody* rb = m.rigidbody.get()) leaving.push_back(rb);
  if (auto* physics = gameObject().world().GetSubsystem<PhysicsWorld>()) physics->DropPairsOf(leaving);
  // Out of the world and back keeps the limits and drives the joints were first built with.
  for (auto& m : muscles_)
    if (Joint* j = m.joint.get()) {
      j->SetKeepsRestPose(true);
      j->SetEnabled(false);
    }
  for (auto& r : propsOut_) {
    ForPropParts(*r, [](Component& c) {
      if (!dynamic_cast<Joint*>(&c)) c.SetEnabled(false);
    });
    r->SetEnabled(false);
  }
  for (auto& m : muscles_) {
    if (Collider* c = m.collider.get()) c->SetEnabled(false);
    if (Rigidbody* rb = m.rigidbody.get()) rb->SetEnabled(false);
  }
  if (isAlive()) SetStandInActive(true);
}

void Puppet::RequestEnterWorld() {
  if (enterPending_ || inWorld_) return;
  enterPending_ = true;
  gameObject().world().GetOrAddSubsystem<PuppetSystem>().RequestEnter(this);
}

void Puppet::EnterWorld() {
  if (!enterPending_) return;
  SetStandInActive(false);
  // Bodies before the joints that join them; the muscles' joints keep the rest pose they were
  // built with at the start, so the pose they come back in does not matter.
  for (auto& m : muscles_) {
    if (Rigidbody* rb = m.rigidbody.get()) rb->SetEnabled(true);
    if (Collider* c = m.collider.get()) c->SetEnabled(true);
  }
  for (auto& m : muscles_)
    if (Joint* j = m.joint.get()) j->SetEnabled(true);
  for (auto& r : propsOut_) {
    Rigidbody* rb = r.get();
    if (!rb) continue;
    rb->SetEnabled(true);
    ForPropParts(*rb, [](Component& c) {
      if (!dynamic_cast<Joint*>(&c)) c.SetEnabled(true);
    });
    ForPropParts(*rb, [](Component& c) {
      if (dynamic_cast<Joint*>(&c)) c.SetEnabled(true);
    });
  }
  propsOut_.clear();
  // Ties last: switched on while the muscles were out (a leap from standing), or kept from before
  // they left, they would be built before the joints that came back.
  for (auto& r : ties)
    if (Joint* j = r.get(); j && j->enabled() && IndexOf(j->connectedBody()) >= 0) {
      j->SetEnabled(false);
      j->SetEnabled(true);
    }
}

void Puppet::FinishEnterWorld() {
  if (!enterPending_) return;
  enterPending_ = false;
  inWorld_ = true;
  for (auto& m : muscles_) m.appliedSpring = -1;
  // The pushes first: they came before this step's drive, which ran while the bodies were out
  // and runs again now, pinning against them as it would have.
  for (const PendingForce& f : pendingForces_) {
    Rigidbody* rb = f.muscle < muscleCount() ? muscles_[size_t(f.muscle)].rigidbody.get() : nullptr;
    if (!rb) continue;
    if (f.atPosition)
      rb->AddForceAtPosition(f.force, f.position, f.mode);
    else
      rb->AddForce(f.force, f.mode);
  }
  pendingForces_.clear();
  if (!following_) Drive(Time::fixedDeltaTime());
}

}  // namespace zen
