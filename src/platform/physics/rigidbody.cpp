/*
 * Keeps a rigid body's settings on the component and mirrors them into a Bullet body while slot_
 * is set. OnEnable hands the component to PhysicsImpl and OnDisable takes it back; in between,
 * setters store their value first and then push it to the slot, and those that need the simulation
 * check inWorld as well. Bullet's pose is that of the centre of mass, so poses are multiplied by
 * com on the way in and by its inverse on the way out. Pushes go straight to Bullet and are
 * dropped without a slot or on a kinematic body.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"

namespace zen {

using internal::FromBt;
using internal::ToBt;

namespace {
// Looks the subsystem up without creating it, so null means this world has no physics; only
// OnEnable creates one.
internal::PhysicsImpl* ImplOf(const Component& c) {
  auto* pw = c.gameObject().world().GetSubsystem<PhysicsWorld>();
  return pw ? &pw->impl() : nullptr;
}
}  // namespace

// The velocities come through the accessors, so copying a simulated body takes its live Bullet
// velocity, not the last value set. slot_ is not copied: two components must not share one slot.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      isKinematic_(o.isKinematic_),
      useGravity_(o.useGravity_),
      detectCollisions_(o.detectCollisions_),
      constraints_(o.constraints_),
      collisionGroup_(o.collisionGroup_),
      impactWakeSpeed_(o.impactWakeSpeed_),
      wakesOthers_(o.wakesOthers_),
      kinematicContacts_(o.kinematicContacts_),
      velocity_(o.velocity()),
      angularVelocity_(o.angularVelocity()) {}

Rigidbody::~Rigidbody() {
  // PhysicsImpl clears slot_ when it is destroyed first, and then there is nothing left to remove.
  if (slot_)
    if (auto* impl = ImplOf(*this)) impl->RemoveBody(this);
}

void Rigidbody::OnEnable() { gameObject().world().GetOrAddSubsystem<PhysicsWorld>().impl().AddBody(this); }

void Rigidbody::OnDisable() {
  if (auto* impl = ImplOf(*this)) impl->RemoveBody(this);
}

void Rigidbody::SetMass(float m) {
  // Written as a negation so that NaN is refused along with zero and negatives; the old mass
  // stays.
  if (!(m > 0)) {
    Log::Warningf("Rigidbody on %s: mass %g must be positive", gameObject().name().c_str(), double(m));
    return;
  }
  mass_ = m;
  if (slot_ && slot_->inWorld) slot_->ApplySettings(ImplOf(*this)->gravity);
}

void Rigidbody::SetDrag(float d) {
  drag_ = std::max(d, 0.f);
  if (slot_ && slot_->inWorld) slot_->ApplySettings(ImplOf(*this)->gravity);
}

void Rigidbody::SetAngularDrag(float d) {
  angularDrag_ = std::max(d, 0.f);
  if (slot_ && slot_->inWorld) slot_->ApplySettings(ImplOf(*this)->gravity);
}

void Rigidbody::SetKinematic(bool k) {
  if (k == isKinematic_) return;
  isKinematic_ = k;
  if (slot_ && slot_->inWorld) {
    // Take the pose the transform has now, so a body switched on where the game put it starts there.
    const Transform& t = transform();
    btTransform pose = ToBt(t.position(), t.rotation()) * slot_->com;
    slot_->body->setCenterOfMassTransform(pose);
    slot_->body->setInterpolationWorldTransform(pose);
    // Recorded so that the transform's present state counts as already taken over by the body.
    slot_->version = t.changeVersion();
    slot_->moved = false;
    // Switched in place: taking the body out of the broadphase and back walks every pair in the
    // world, and a crowd of ragdolls switches dozens of bodies a step.
    slot_->ApplySettings(ImplOf(*this)->gravity);
    // The body stayed in the broadphase while its settings changed, so pairs that matter only now
    // that it is dynamic have to be looked up here.
    if (!k) {
      slot_->body->activate(true);
      ImplOf(*this)->FindPairsOf(*slot_);
    }
  }
}

void Rigidbody::SetKinematicContacts(bool on) {
  if (on == kinematicContacts_) return;
  kinematicContacts_ = on;
  if (slot_ && slot_->inWorld) {
    slot_->ApplySettings(ImplOf(*this)->gravity);
    if (on) ImplOf(*this)->FindPairsOf(*slot_);
  }
}

void Rigidbody::SetUseGravity(bool g) {
  if (g == useGravity_) return;
  useGravity_ = g;
  if (slot_ && slot_->inWorld) {
    slot_->ApplySettings(ImplOf(*this)->gravity);
    slot_->body->activate(true);
  }
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  if (slot_ && slot_->inWorld) slot_->ApplySettings(ImplOf(*this)->gravity);
}

void Rigidbody::SetCollisionGroup(int group) {
  // Negative groups become 0, so -3 and 0 are the same group and switching between them does
  // nothing.
  group = std::max(group, 0);
  if (group == collisionGroup_) return;
  collisionGroup_ = group;
  if (slot_)
    if (auto* impl = ImplOf(*this)) impl->SetBodyGroup(*slot_, group);
}

void Rigidbody::SetDetectCollisions(bool d) {
  if (d == detectCollisions_) return;
  detectCollisions_ = d;
  if (slot_ && slot_->inWorld) ImplOf(*this)->ReAddBody(*slot_);
}

Vec3 Rigidbody::velocity() const { return slot_ ? FromBt(slot_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const Vec3& v) {
  velocity_ = v;
  if (!slot_) return;
  slot_->body->setLinearVelocity(ToBt(v));
  // Setting zero does not wake a sleeping body; any other velocity must, since Bullet does not
  // move a sleeping one.
  if (v.SqrLength() > 0) slot_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  return slot_ ? FromBt(slot_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  if (!slot_) return;
  slot_->body->setAngularVelocity(ToBt(w));
  if (w.SqrLength() > 0) slot_->body->activate(true);
}

Vec3 Rigidbody::position() const {
  if (!slot_ || !slot_->inWorld) return transform().position();
  // A kinematic body answers with its target, so a read right after MovePosition already gives the
  // new pose, before any step.
  const btTransform& w = isKinematic_ ? slot_->motion.target : slot_->body->getWorldTransform();
  // Undoes object * com: with com one unit up and no rotation, a body at height 3 gives position
  // height 2.
  return FromBt((w * slot_->com.inverse()).getOrigin());
}

Quat Rigidbody::rotation() const {
  if (!slot_ || !slot_->inWorld) return transform().rotation();
  const btTransform& w = isKinematic_ ? slot_->motion.target : slot_->body->getWorldTransform();
  return FromBt((w * slot_->com.inverse()).getRotation());
}

void Rigidbody::SetPosition(const Vec3& p) {
  // Taken from the body, so a turn still pending from MoveRotation goes into the new pose.
  Quat q = rotation();
  transform().SetPosition(p);
  if (!slot_ || !slot_->inWorld) return;
  btTransform pose = ToBt(p, q) * slot_->com;
  slot_->body->setCenterOfMassTransform(pose);
  slot_->body->setInterpolationWorldTransform(pose);
  // Without this a kinematic body would go on reporting its old target from position().
  slot_->motion.target = pose;
  slot_->version = transform().changeVersion();
  slot_->body->activate(true);
}

void Rigidbody::SetRotation(const Quat& q) {
  Vec3 p = position();
  transform().SetRotation(q);
  if (!slot_ || !slot_->inWorld) return;
  // The turn is about the object's origin, not the centre of mass: with com one unit up, a half
  // turn about X puts it one unit below the origin.
  btTransform pose = ToBt(p, q) * slot_->com;
  slot_->body->setCenterOfMassTransform(pose);
  slot_->body->setInterpolationWorldTransform(pose);
  slot_->motion.target = pose;
  slot_->version = transform().changeVersion();
  slot_->body->activate(true);
}

// Only a kinematic body in the world gets a target to move to; any other is teleported at once.
void Rigidbody::MovePosition(const Vec3& p) {
  if (!isKinematic_ || !slot_ || !slot_->inWorld) {
    SetPosition(p);
    return;
  }
  // Starts from the target, not the current pose, so MovePosition and MoveRotation called before
  // the same step add up.
  btTransform obj = slot_->motion.target * slot_->com.inverse();
  obj.setOrigin(ToBt(p));
  slot_->motion.target = obj * slot_->com;
  slot_->moved = true;
}

void Rigidbody::MoveRotation(const Quat& q) {
  if (!isKinematic_ || !slot_ || !slot_->inWorld) {
    SetRotation(q);
    return;
  }
  btTransform obj = slot_->motion.target * slot_->com.inverse();
  obj.setRotation(ToBt(q));
  slot_->motion.target = obj * slot_->com;
  slot_->moved = true;
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (!slot_ || !slot_->inWorld) return transform().position();
  return FromBt(slot_->body->getCenterOfMassPosition());
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& p) const {
  if (!slot_) return velocity_;
  // Linear velocity plus spin cross arm: at rest but spinning 2 rad/s about Z, a point one unit
  // along X moves at 2 along Y.
  return FromBt(slot_->body->getVelocityInLocalPoint(ToBt(p) - slot_->body->getCenterOfMassPosition()));
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  if (!slot_ || isKinematic_) return;
  btRigidBody& b = *slot_->body;
  b.activate(true);
  btVector3 v = ToBt(f);
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(v);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by mass, so multiplying first cancels it: acceleration 3 on mass 4 is force
      // 12, and 12 / 4 is 3 again.
      b.applyCentralForce(v * mass_);
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(v);
      break;
    case ForceMode::VelocityChange:
      b.applyCentralImpulse(v * mass_);
      break;
  }
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
  if (!slot_ || isKinematic_) return;
  btRigidBody& b = *slot_->body;
  b.activate(true);
  // Bullet wants the arm from the centre of mass in world axes; a push off that centre also turns
  // the body.
  btVector3 rel = ToBt(p) - b.getCenterOfMassPosition();
  btVector3 v = ToBt(f);
  switch (mode) {
    case ForceMode::Force:
      b.applyForce(v, rel);
      break;
    case ForceMode::Acceleration:
      // Only the linear part becomes independent of mass; the turning still depends on the
      // inertia.
      b.applyForce(v * mass_, rel);
      break;
    case ForceMode::Impulse:
      b.applyImpulse(v, rel);
      break;
    case ForceMode::VelocityChange:
      b.applyImpulse(v * mass_, rel);
      break;
  }
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
  if (!slot_ || isKinematic_) return;
  btRigidBody& b = *slot_->body;
  b.activate(true);
  btVector3 v = ToBt(t);
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(v);
      break;
    case ForceMode::Acceleration:
      // Inverting the inverse gives the world inertia, which Bullet divides out again: 3 rad/s²
      // about an axis with inertia 2 is torque 6.
      b.applyTorque(b.getInvInertiaTensorWorld().inverse() * v);
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(v);
      break;
    case ForceMode::VelocityChange:
      b.applyTorqueImpulse(b.getInvInertiaTensorWorld().inverse() * v);
      break;
  }
}

void Rigidbody::AddExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!slot_ || isKinematic_) return;
  // The point of the body nearest the centre: of its solid colliders, or its centre of mass.
  Vec3 com = worldCenterOfMass();
  Vec3 p = com;
  float best = Distance(com, centre);
  bool first = true;
  for (internal::ColliderSlot* c : slot_->solids) {
    Vec3 q = c->collider->ClosestPoint(centre);
    float d = Distance(q, centre);
    // The first solid collider replaces the centre of mass even when it is farther away; after
    // that only a nearer one wins.
    if (first || d < best) {
      best = d;
      p = q;
      first = false;
    }
  }
  if (radius > 0 && best > radius) return;
  // Linear from full force at the centre to none at the edge: radius 10 and distance 4 leave 0.6,
  // so 500 becomes 300. A radius of zero or less means no limit and no falloff.
  float falloff = radius > 0 ? 1.f - best / radius : 1.f;
  // Lowering the origin tilts the push upwards but leaves the falloff alone: a point 2 to the side
  // with modifier 2 is pushed at 45 degrees.
  Vec3 origin = centre - Vec3::Up() * upwardsModifier;
  Vec3 dir = (p - origin).Normalized();
  // The nearest point can coincide with the origin and give no direction; then the centre of mass
  // decides, and failing that, straight up.
  if (dir.SqrLength() == 0) dir = (com - origin).Normalized();
  if (dir.SqrLength() == 0) dir = Vec3::Up();
  AddForceAtPosition(dir * (force * falloff), p, mode);
}

void Rigidbody::Sleep() {
  if (!slot_ || isKinematic_) return;
  slot_->body->setLinearVelocity(btVector3(0, 0, 0));
  slot_->body->setAngularVelocity(btVector3(0, 0, 0));
  // Velocities are cleared first, so the body does not resume its old motion when woken.
  slot_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (slot_) slot_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  // A body Bullet is only about to put to sleep still counts as awake.
  return slot_ && !isKinematic_ && slot_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace zen
