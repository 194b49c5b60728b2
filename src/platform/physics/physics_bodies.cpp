// Rigid bodies and colliders in the Bullet world: registering them, the shapes and settings they
// become, and resolving the structure again when owners, shapes or hierarchies change.
#include <algorithm>
#include <cmath>

#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/internal/physics_shared.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace zen::internal {

namespace {

constexpr float kFriction = 0.6f;

Vec3 AbsScale(const Transform& t) {
  Vec3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s, const Vec3& scale, float& volume) {
  switch (s.kind) {
    case ColliderShape::Box: {
      Vec3 h = Scale(s.size, scale) * 0.5f;
      h = {std::max(std::fabs(h.x), 1e-3f), std::max(std::fabs(h.y), 1e-3f), std::max(std::fabs(h.z), 1e-3f)};
      volume = 8 * h.x * h.y * h.z;
      return std::make_unique<btBoxShape>(ToBt(h));
    }
    case ColliderShape::Sphere: {
      float r = std::max(std::fabs(s.radius) * std::max({scale.x, scale.y, scale.z}), 1e-3f);
      volume = 4.f / 3.f * kPi * r * r * r;
      return std::make_unique<btSphereShape>(r);
    }
    case ColliderShape::Capsule: {
      int d = s.direction;
      float across = d == 0   ? std::max(scale.y, scale.z)
                     : d == 1 ? std::max(scale.x, scale.z)
                              : std::max(scale.x, scale.y);
      float r = std::max(std::fabs(s.radius) * across, 1e-3f);
      float h = std::fabs(s.height) * scale[d];
      float cyl = std::max(h - 2 * r, 0.f);
      volume = kPi * r * r * (cyl + 4.f / 3.f * r);
      if (d == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (d == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ColliderShape::ConvexMesh: {
      auto hull = std::make_unique<btConvexHullShape>();
      btVector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
      if (s.points)
        for (const Vec3& p : *s.points) {
          btVector3 q = ToBt(Scale(p - s.center, scale));
          hull->addPoint(q, false);
          lo.setMin(q);
          hi.setMax(q);
        }
      hull->recalcLocalAabb();
      hull->setMargin(0.01f);
      btVector3 e = hi - lo;
      volume = hull->getNumPoints() > 0 ? std::fabs(e.x() * e.y() * e.z()) : 0;
      return hull;
    }
  }
  return nullptr;
}

bool IsIdentity(const btQuaternion& q) { return std::fabs(std::fabs(q.w()) - 1.f) < 1e-6f; }

/// Unity-style drag (v /= 1 + drag * dt) as Bullet damping (v *= (1 - d)^dt).
float DampingFor(float drag, float dt) {
  if (drag <= 0) return 0;
  return std::clamp(1.f - std::pow(1.f + drag * dt, -1.f / dt), 0.f, 1.f);
}

}  // namespace

void BodySlot::ApplySettings(const btVector3& g) {
  Rigidbody& r = *rb;
  btRigidBody& b = *body;
  float dt = Time::fixedDeltaTime();
  int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_STATIC_OBJECT | kKinematicContactsFlag);
  if (r.kinematicContacts_) flags |= kKinematicContactsFlag;
  if (r.isKinematic_) {
    b.setMassProps(0, btVector3(0, 0, 0));
    b.updateInertiaTensor();  // else the solver still sees the old inertia and joints give way
    b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    motion.target = b.getWorldTransform();
    b.setMotionState(&motion);
    // A kinematic body without a solid shape has no box worth moving (it makes no pairs): it is
    // left out of the box updates, while the step still takes its pose and velocity for joints.
    if (solids.empty())
      b.forceActivationState(DISABLE_SIMULATION);
    else if (b.getActivationState() == DISABLE_SIMULATION && shapelessParked)
      b.forceActivationState(DISABLE_DEACTIVATION);
    else
      b.setActivationState(DISABLE_DEACTIVATION);
    shapelessParked = solids.empty();
  } else {
    float m = std::max(r.mass_, 1e-4f);
    btVector3 inertia(m, m, m);
    if (!solids.empty()) b.getCollisionShape()->calculateLocalInertia(m, inertia);
    b.setCollisionFlags(flags);
    b.setMotionState(nullptr);
    b.setMassProps(m, inertia);
    b.updateInertiaTensor();
    if (b.getActivationState() == DISABLE_DEACTIVATION ||
        (b.getActivationState() == DISABLE_SIMULATION && shapelessParked))
      b.forceActivationState(ACTIVE_TAG);
    shapelessParked = false;
  }
  if (r.useGravity_) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(r.isKinematic_ ? btVector3(0, 0, 0) : g);
  } else {
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
  b.setDamping(DampingFor(r.drag_, dt), DampingFor(r.angularDrag_, dt));
  uint32_t c = r.constraints_;
  b.setLinearFactor(btVector3(c & FreezePositionX ? 0.f : 1.f, c & FreezePositionY ? 0.f : 1.f,
                              c & FreezePositionZ ? 0.f : 1.f));
  b.setAngularFactor(btVector3(c & FreezeRotationX ? 0.f : 1.f, c & FreezeRotationY ? 0.f : 1.f,
                               c & FreezeRotationZ ? 0.f : 1.f));
  b.setFriction(kFriction);
  b.setSleepingThresholds(0.1f, 0.15f);
}

void PhysicsImpl::AddBody(Rigidbody* rb) {
  if (rb->slot_) return;
  // Slots of removed bodies are reused: ragdolls take their bodies out of the world and back.
  std::unique_ptr<BodySlot> s;
  if (!freeBodies.empty()) {
    s = std::move(freeBodies.back());
    freeBodies.pop_back();
  } else {
    s = std::make_unique<BodySlot>();
  }
  // Room for a usual body's colliders, kept when the slot is reused.
  s->solids.reserve(4);
  s->triggers.reserve(4);
  s->rb = rb;
  s->object_ = &rb->gameObject();
  btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, &emptyShape, btVector3(1, 1, 1));
  s->body = std::make_unique<btRigidBody>(ci);
  s->body->setUserPointer(s.get());
  s->body->setUserIndex(kBodyObject);
  s->body->setUserIndex2(rb->collisionGroup_);  // read by the broadphase filter
  if (rb->collisionGroup_ > 0) groupMembers[rb->collisionGroup_].push_back(s.get());
  const Transform& t = rb->transform();
  s->body->setWorldTransform(ToBt(t.position(), t.rotation()));
  s->body->setLinearVelocity(ToBt(rb->velocity_));
  s->body->setAngularVelocity(ToBt(rb->angularVelocity_));
  rb->slot_ = s.get();
  bodies.push_back(std::move(s));
  structureDirty = true;
  // Only the colliders below it may belong to it now (ragdolls come and go every step: looking up
  // the owner of every collider in the world each time was a good part of the step).
  colliderScratch.clear();
  rb->gameObject().GetComponentsInChildren(colliderScratch, true);
  for (Collider* c : colliderScratch)
    if (c->slot_) c->slot_->ownerCheck = true;
}

void PhysicsImpl::RemoveBody(Rigidbody* rb) {
  BodySlot* s = rb->slot_;
  if (!s) return;
  for (auto& j : joints)
    if (j->a == s || j->b == s) {
      if (j->constraint) world->removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->a = j->b = nullptr;
      j->dirty = true;
    }
  for (ColliderSlot* c : s->triggers)
    if (c->object) {
      world->removeCollisionObject(c->object.get());
      c->object.reset();
    }
  // Its colliders are those of its shape and its triggers: they find their owner again.
  for (auto* list : {&s->solids, &s->triggers})
    for (ColliderSlot* c : *list) {
      c->body = nullptr;
      c->dirty = true;
    }
  if (s->inWorld) world->removeRigidBody(s->body.get());
  if (auto g = groupMembers.find(rb->collisionGroup_); g != groupMembers.end()) std::erase(g->second, s);
  rb->velocity_ = FromBt(s->body->getLinearVelocity());
  rb->angularVelocity_ = FromBt(s->body->getAngularVelocity());
  rb->slot_ = nullptr;
  writeOrder.erase(std::remove(writeOrder.begin(), writeOrder.end(), s), writeOrder.end());
  auto it = std::find_if(bodies.begin(), bodies.end(), [s](auto& p) { return p.get() == s; });
  std::unique_ptr<BodySlot> freed = std::move(*it);
  bodies.erase(it);
  // A fresh slot that keeps the capacity of its collider lists.
  std::vector<ColliderSlot*> solids = std::move(freed->solids), triggers = std::move(freed->triggers);
  *freed = BodySlot{};
  solids.clear();
  triggers.clear();
  freed->solids = std::move(solids);
  freed->triggers = std::move(triggers);
  freeBodies.push_back(std::move(freed));
  structureDirty = true;
}

void PhysicsImpl::AddCollider(Collider* c) {
  if (c->slot_) return;
  std::unique_ptr<ColliderSlot> s;
  if (!freeColliders.empty()) {
    s = std::move(freeColliders.back());
    freeColliders.pop_back();
  } else {
    s = std::make_unique<ColliderSlot>();
  }
  s->collider = c;
  s->self = c;
  s->object_ = &c->gameObject();
  c->slot_ = s.get();
  colliders.push_back(std::move(s));
  structureDirty = true;
  conditionalDirty = true;
}

void PhysicsImpl::RemoveCollider(Collider* c) {
  ColliderSlot* s = c->slot_;
  if (!s) return;
  conditionalDirty = true;
  if (s->object) world->removeCollisionObject(s->object.get());
  if (BodySlot* b = s->body) {
    auto drop = [s](std::vector<ColliderSlot*>& v) { v.erase(std::remove(v.begin(), v.end(), s), v.end()); };
    drop(b->solids);
    drop(b->triggers);
    b->shapeDirty = true;
  }
  std::erase_if(pairs, [s](const Pair& p) { return p.ca == s || p.cb == s; });
  c->slot_ = nullptr;
  auto it = std::find_if(colliders.begin(), colliders.end(), [s](auto& p) { return p.get() == s; });
  std::unique_ptr<ColliderSlot> freed = std::move(*it);
  colliders.erase(it);
  *freed = ColliderSlot{};
  freeColliders.push_back(std::move(freed));
  structureDirty = true;
}

void PhysicsImpl::MarkColliderDirty(Collider* c) {
  if (!c->slot_) return;
  c->slot_->dirty = true;
  structureDirty = true;
}

void PhysicsImpl::IgnorePair(Collider& a, Collider& b, bool ignore) {
  auto same = [&](auto& p) {
    return (p.first.get() == &a && p.second.get() == &b) || (p.first.get() == &b && p.second.get() == &a);
  };
  ignoredPairs.erase(std::remove_if(ignoredPairs.begin(), ignoredPairs.end(),
                                    [&](auto& p) { return !p.first || !p.second || same(p); }),
                     ignoredPairs.end());
  if (ignore) ignoredPairs.emplace_back(&a, &b);
  // Rebuilding both owners re-applies the list (and clears a pair no longer ignored).
  for (Collider* c : {&a, &b}) {
    if (!c->slot_) continue;
    c->slot_->dirty = true;
    if (c->slot_->body) c->slot_->body->shapeDirty = true;
  }
  structureDirty = true;
}

void PhysicsImpl::ReAddBody(BodySlot& b) {
  if (!b.inWorld) return;
  btRigidBody* body = b.body.get();
  world->removeRigidBody(body);
  b.ApplySettings(gravity);
  int layer = b.rb->gameObject().layer();
  b.layer = layer;
  int mask = (b.rb->detectCollisions_ && !b.solids.empty()) ? MaskOf(layer) : 0;
  world->addRigidBody(body, 1 << layer, mask);
  if (!b.rb->useGravity_ || b.rb->isKinematic_) body->setGravity(btVector3(0, 0, 0));
}

void PhysicsImpl::ResolveCollider(ColliderSlot& s, BodySlot* owner) {
  Collider* c = s.collider;
  if (s.object) {
    world->removeCollisionObject(s.object.get());
    s.object.reset();
  }
  if (BodySlot* old = s.body) {
    auto drop = [&s](std::vector<ColliderSlot*>& v) {
      v.erase(std::remove(v.begin(), v.end(), &s), v.end());
    };
    drop(old->solids);
    drop(old->triggers);
    old->shapeDirty = true;
  }
  s.body = owner;
  s.trigger = c->isTrigger();
  s.dirty = false;
  s.scale = AbsScale(c->transform());
  s.checkedVersion = c->transform().hierarchyVersion();
  s.ownerDepth = 0;
  if (owner)
    for (const Transform* t = &c->transform(); t && t != &owner->rb->transform(); t = t->parent())
      ++s.ownerDepth;
  s.shape = MakeShape(c->shape(), s.scale, s.volume);
  if (owner) {
    (s.trigger ? owner->triggers : owner->solids).push_back(&s);
    owner->shapeDirty = true;
    if (!s.trigger) return;
  }
  // Its own collision object: a static collider, or a trigger placed with its body each step.
  s.object = std::make_unique<btCollisionObject>();
  s.muted = false;  // a new object listens until its condition is asked
  btCollisionObject& o = *s.object;
  o.setCollisionShape(s.shape.get());
  o.setUserPointer(&s);
  o.setUserIndex(kColliderObject);
  o.setFriction(kFriction);
  int flags = 0;
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (owner) {
    o.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    o.setActivationState(DISABLE_DEACTIVATION);
    return;  // added by RebuildBody once its place in the body is known
  }
  o.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
  o.setWorldTransform(ShapeWorldPose(*c));
  s.version = c->transform().changeVersion();
  s.layer = c->gameObject().layer();
  world->addCollisionObject(&o, 1 << s.layer, MaskOf(s.layer));
  o.setActivationState(ISLAND_SLEEPING);  // static: never tested against other sleeping objects
}

void PhysicsImpl::RebuildBody(BodySlot& b) {
  btRigidBody* body = b.body.get();
  // Resolve has dropped the joints built with this body (one walk over the joints for all the
  // bodies rebuilt together) and marks those that waited for it afterwards.
  for (ColliderSlot* t : b.triggers)
    if (t->object && t->object->getBroadphaseHandle()) world->removeCollisionObject(t->object.get());
  if (b.inWorld) world->removeRigidBody(body);
  b.inWorld = false;

  const Transform& tr = b.rb->transform();
  btTransform objPose = ToBt(tr.position(), tr.rotation());
  btTransform inv = objPose.inverse();
  btTransform oldCom = b.com;
  btTransform bodyWorld = body->getWorldTransform();

  // Centre of mass: the volume-weighted centre of the solid shapes.
  btVector3 centre(0, 0, 0);
  float total = 0;
  for (ColliderSlot* c : b.solids) {
    btTransform p = inv * ShapeWorldPose(*c->collider);
    float w = std::max(c->volume, 1e-6f);
    centre += p.getOrigin() * w;
    total += w;
  }
  b.compound.reset();
  if (b.solids.empty()) {
    b.com.setIdentity();
    body->setCollisionShape(&emptyShape);
  } else {
    btTransform first = inv * ShapeWorldPose(*b.solids[0]->collider);
    if (b.solids.size() == 1 && IsIdentity(first.getRotation())) {
      b.com = btTransform(btQuaternion::getIdentity(), first.getOrigin());
      body->setCollisionShape(b.solids[0]->shape.get());
    } else {
      b.com = btTransform(btQuaternion::getIdentity(), centre / total);
      b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8);
      btTransform comInv = b.com.inverse();
      for (ColliderSlot* c : b.solids)
        b.compound->addChildShape(comInv * (inv * ShapeWorldPose(*c->collider)), c->shape.get());
      body->setCollisionShape(b.compound.get());
    }
  }
  // Keep the simulated pose: the object may have moved since it was last written.
  (void)oldCom;
  (void)bodyWorld;
  btTransform world0 = objPose * b.com;
  body->setWorldTransform(world0);
  body->setInterpolationWorldTransform(world0);
  b.motion.target = world0;
  b.ApplySettings(gravity);
  b.layer = b.rb->gameObject().layer();
  int mask = (b.rb->detectCollisions_ && !b.solids.empty()) ? MaskOf(b.layer) : 0;
  world->addRigidBody(body, 1 << b.layer, mask);
  if (!b.rb->useGravity_ || b.rb->isKinematic_) body->setGravity(btVector3(0, 0, 0));
  b.inWorld = true;
  b.version = tr.changeVersion();
  b.shapeDirty = false;
  b.rebuiltNow = true;

  btTransform comInv = b.com.inverse();
  for (ColliderSlot* t : b.triggers) {
    if (!t->object) continue;
    t->local = comInv * (inv * ShapeWorldPose(*t->collider));
    t->object->setWorldTransform(world0 * t->local);
    t->layer = t->collider->gameObject().layer();
    world->addCollisionObject(t->object.get(), 1 << t->layer, MaskOf(t->layer));
  }
}

namespace {
// Empties a Bullet object's list of objects it is not tested against (keeping its capacity).
void ClearIgnores(btCollisionObject& o) {
  while (o.getNumObjectsWithoutCollision() > 0)
    o.setIgnoreCollisionCheck(o.getObjectWithoutCollision(0), false);
}
}  // namespace

void PhysicsImpl::IgnoreAgain() {
  // Bullet keeps those lists by address: an entry outlives the object it names, and a new object
  // made at that address later is ignored too. So the lists of the colliders' own objects (the
  // triggers and static colliders: no joint writes to them) are made again from what holds now.
  // A rigid body's list also holds its joints' other bodies, which Bullet keeps up itself.
  for (auto& c : colliders)
    if (c->object) ClearIgnores(*c->object);
  for (auto& b : bodies)
    // A body's triggers are not tested against the body or against each other.
    for (ColliderSlot* t : b->triggers) {
      if (!t->object) continue;
      t->object->setIgnoreCollisionCheck(b->body.get(), true);
      for (ColliderSlot* u : b->triggers)
        if (u != t && u->object) t->object->setIgnoreCollisionCheck(u->object.get(), true);
    }
  for (auto& [ra, rb] : ignoredPairs) {
    if (!ra || !rb || !ra->slot_ || !rb->slot_) continue;
    btCollisionObject* oa = ObjectOf(*ra->slot_);
    btCollisionObject* ob = ObjectOf(*rb->slot_);
    if (!oa || !ob || oa == ob) continue;
    // Bullet asks both sides: the entry goes on a collider's own object where there is one.
    if (!ra->slot_->object && rb->slot_->object) std::swap(oa, ob);
    if (oa->checkCollideWith(ob)) oa->setIgnoreCollisionCheck(ob, true);
  }
}

void PhysicsImpl::Resolve() {
  if (!structureDirty) return;
  structureDirty = false;
  bool owners = ownersDirty;
  ownersDirty = false;
  for (auto& s : colliders) {
    if (!owners && !s->dirty && !s->ownerCheck && s->trigger == s->collider->isTrigger()) continue;
    s->ownerCheck = false;
    Rigidbody* rb = s->collider->gameObject().GetComponentInParent<Rigidbody>();
    BodySlot* owner = rb ? rb->slot_ : nullptr;
    if (!s->dirty && owner == s->body && s->trigger == s->collider->isTrigger()) continue;
    ResolveCollider(*s, owner);
  }
  bool rebuilding = false;
  for (auto& b : bodies) rebuilding |= b->shapeDirty;
  if (rebuilding) {
    for (auto& j : joints)
      if ((j->a && j->a->shapeDirty) || (j->b && j->b->shapeDirty)) DropConstraint(*j);
    for (auto& b : bodies)
      if (b->shapeDirty) RebuildBody(*b);
    // Joints built with a rebuilt body were dropped and are dirty; one that waited for it is not.
    for (auto& j : joints) {
      if (j->dirty || j->constraint) continue;
      auto rebuilt = [](Rigidbody* rb) { return rb && rb->slot_ && rb->slot_->rebuiltNow; };
      if (rebuilt(j->joint->connectedBody()) || rebuilt(j->joint->GetComponent<Rigidbody>())) j->dirty = true;
    }
    for (auto& b : bodies) b->rebuiltNow = false;
  }
  IgnoreAgain();
  for (auto& j : joints)
    if (j->dirty) BuildJoint(*j);
  writeOrder.clear();
}

void PhysicsImpl::CheckColliderTransforms() {
  for (auto& cp : colliders) {
    ColliderSlot& s = *cp;
    if (s.dirty) continue;
    const Transform& t = s.collider->transform();
    uint32_t v = t.hierarchyVersion();  // moves alone change neither scale nor owner
    if (v == s.checkedVersion) continue;
    s.checkedVersion = v;
    bool stale = !(AbsScale(t) == s.scale);
    if (!stale && s.body) {
      // Still below its body, the same number of levels down? Else it was re-parented.
      const Transform* u = &t;
      for (int i = 0; i < s.ownerDepth && u; ++i) u = u->parent();
      stale = u != &s.body->rb->transform();
    } else if (!stale) {
      Rigidbody* rb = s.collider->gameObject().GetComponentInParent<Rigidbody>();
      stale = rb && rb->slot_;  // a static collider moved under a body
    }
    if (stale) {
      s.dirty = true;
      structureDirty = true;
    }
  }
}

}  // namespace zen::internal
