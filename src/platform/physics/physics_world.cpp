#include "platform/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/physics/character_joint.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/internal/zen_dynamics_world.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"

namespace zen {
namespace internal {

namespace {

constexpr float kFriction = 0.6f;
constexpr int kPoolSize = 16384;  // the default 4096 overflows into the heap above ~200 ragdolls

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

/// World pose of a collider's shape (centre and object rotation; scale is in the shape).
btTransform ShapeWorldPose(const Collider& c) {
  const Transform& t = c.transform();
  return ToBt(t.TransformPoint(c.center()), t.rotation());
}

bool IsIdentity(const btQuaternion& q) { return std::fabs(std::fabs(q.w()) - 1.f) < 1e-6f; }

int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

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
    b.setActivationState(DISABLE_DEACTIVATION);
  } else {
    float m = std::max(r.mass_, 1e-4f);
    btVector3 inertia(m, m, m);
    if (!solids.empty()) b.getCollisionShape()->calculateLocalInertia(m, inertia);
    b.setCollisionFlags(flags);
    b.setMotionState(nullptr);
    b.setMassProps(m, inertia);
    b.updateInertiaTensor();
    if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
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

PhysicsImpl::PhysicsImpl(PhysicsWorld& o) : owner(o) { Rebuild(); }

PhysicsImpl::~PhysicsImpl() {
  for (auto& j : joints) {
    if (j->constraint) world->removeConstraint(j->constraint.get());
    j->joint->slot_ = nullptr;
  }
  for (auto& c : colliders) {
    if (c->object) world->removeCollisionObject(c->object.get());
    c->collider->slot_ = nullptr;
  }
  for (auto& b : bodies) {
    if (b->inWorld) world->removeRigidBody(b->body.get());
    b->rb->slot_ = nullptr;
  }
  joints.clear();
  colliders.clear();
  bodies.clear();
}

void PhysicsImpl::Rebuild() {
  std::vector<Rigidbody*> keepBodies;
  std::vector<Collider*> keepColliders;
  std::vector<Joint*> keepJoints;
  auto survives = [](const Component& c) { return c.transform().root().gameObject().survivesSceneLoad(); };
  for (auto& b : bodies)
    if (survives(*b->rb)) keepBodies.push_back(b->rb);
  for (auto& c : colliders)
    if (survives(*c->collider)) keepColliders.push_back(c->collider);
  for (auto& j : joints)
    if (survives(*j->joint)) keepJoints.push_back(j->joint);
  if (world) {
    for (auto& j : joints) {
      if (j->constraint) world->removeConstraint(j->constraint.get());
      j->joint->slot_ = nullptr;
    }
    for (auto& c : colliders) {
      if (c->object) world->removeCollisionObject(c->object.get());
      c->collider->slot_ = nullptr;
    }
    for (auto& b : bodies) {
      if (b->inWorld) world->removeRigidBody(b->body.get());
      b->rb->slot_ = nullptr;
    }
  }
  joints.clear();
  colliders.clear();
  bodies.clear();
  writeOrder.clear();
  pairs.clear();
  nextPairs.clear();
  events.clear();
  ignoredPairs.clear();
  groupMembers.clear();
  world.reset();
  solver.reset();
  broadphase.reset();
  dispatcher.reset();
  config.reset();

  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
  config = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher = std::make_unique<ZenDispatcher>(config.get(), this);
  dispatcher->setNearCallback(&PhysicsImpl::NearCallback);
  broadphase = std::make_unique<btDbvtBroadphase>();
  groupFilter.noSelf = &groupNoSelf;
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&groupFilter);
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<ZenDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(gravity);
  world->setForceUpdateAllAabbs(false);  // static objects update their box only when moved
  world->getSolverInfo().m_numIterations = solverIterations;
  pairs.reserve(1024);
  nextPairs.reserve(1024);
  events.reserve(256);
  contactBuffer.reserve(1024);
  matrixVersion = Physics::layerMatrixVersion();
  structureDirty = true;

  for (Rigidbody* r : keepBodies) AddBody(r);
  for (Collider* c : keepColliders) AddCollider(c);
  for (Joint* j : keepJoints) AddJoint(j);
}

int PhysicsImpl::MaskOf(int layer) const { return Physics::GetLayerCollisionMask(layer); }

// ---- registration ----------------------------------------------------------------------------

void PhysicsImpl::AddBody(Rigidbody* rb) {
  if (rb->slot_) return;
  auto s = std::make_unique<BodySlot>();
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
  ownersDirty = true;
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
  for (auto& c : colliders)
    if (c->body == s) {
      c->body = nullptr;
      c->dirty = true;
    }
  if (s->inWorld) world->removeRigidBody(s->body.get());
  if (auto g = groupMembers.find(rb->collisionGroup_); g != groupMembers.end()) std::erase(g->second, s);
  rb->velocity_ = FromBt(s->body->getLinearVelocity());
  rb->angularVelocity_ = FromBt(s->body->getAngularVelocity());
  rb->slot_ = nullptr;
  for (size_t i = 0; i < pairs.size();) {
    // Pairs of its colliders go without exit messages, as for a removed collider.
    if ((pairs[i].ca && pairs[i].ca->body == s) || (pairs[i].cb && pairs[i].cb->body == s))
      pairs.erase(pairs.begin() + long(i));
    else
      ++i;
  }
  writeOrder.erase(std::remove(writeOrder.begin(), writeOrder.end(), s), writeOrder.end());
  bodies.erase(std::find_if(bodies.begin(), bodies.end(), [s](auto& p) { return p.get() == s; }));
  structureDirty = true;
}

void PhysicsImpl::AddCollider(Collider* c) {
  if (c->slot_) return;
  auto s = std::make_unique<ColliderSlot>();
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
  for (size_t i = 0; i < pairs.size();) {
    if (pairs[i].ca == s || pairs[i].cb == s)
      pairs.erase(pairs.begin() + long(i));
    else
      ++i;
  }
  c->slot_ = nullptr;
  colliders.erase(std::find_if(colliders.begin(), colliders.end(), [s](auto& p) { return p.get() == s; }));
  structureDirty = true;
}

void PhysicsImpl::MarkColliderDirty(Collider* c) {
  if (!c->slot_) return;
  c->slot_->dirty = true;
  structureDirty = true;
}

void PhysicsImpl::AddJoint(Joint* j) {
  if (j->slot_) return;
  // Slots of removed joints are reused: ragdolls switch joints off and on in play.
  std::unique_ptr<JointSlot> s;
  if (!freeJoints.empty()) {
    s = std::move(freeJoints.back());
    freeJoints.pop_back();
  } else {
    s = std::make_unique<JointSlot>();
  }
  s->joint = j;
  j->slot_ = s.get();
  joints.push_back(std::move(s));
  structureDirty = true;
}

void PhysicsImpl::RemoveJoint(Joint* j) {
  JointSlot* s = j->slot_;
  if (!s) return;
  if (s->constraint) world->removeConstraint(s->constraint.get());
  j->slot_ = nullptr;
  auto it = std::find_if(joints.begin(), joints.end(), [s](auto& p) { return p.get() == s; });
  std::unique_ptr<JointSlot> freed = std::move(*it);
  joints.erase(it);
  *freed = JointSlot{};
  freeJoints.push_back(std::move(freed));
}

void PhysicsImpl::MarkJointDirty(Joint* j, bool geometry) {
  if (!j->slot_) return;
  if (geometry) {
    j->slot_->dirty = true;
    structureDirty = true;
  }
  j->slot_->driveDirty = true;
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

// ---- collision groups and waking on impact ---------------------------------------------------

namespace {
// Whether a trigger pair is tested at all: two static objects never meet, nor ignored pairs.
bool TriggerPairMeets(const btCollisionObject* a, const btCollisionObject* b) {
  return !((a->getCollisionFlags() & b->getCollisionFlags()) & btCollisionObject::CF_STATIC_OBJECT) &&
         a->checkCollideWith(b) && b->checkCollideWith(a);
}

// Two solids that neither move by the solver: a standing crowd's animated ragdolls would otherwise
// fill the pair cache with touches that change nothing. Triggers still see them.
bool BothPassiveSolids(const btCollisionObject* a, const btCollisionObject* b) {
  constexpr int kPassive = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
  const int fa = a->getCollisionFlags(), fb = b->getCollisionFlags();
  if (!(fa & kPassive) || !(fb & kPassive) || ((fa | fb) & btCollisionObject::CF_NO_CONTACT_RESPONSE))
    return false;
  const bool striking =
      ((fa | fb) & kKinematicContactsFlag) && !((fa | fb) & btCollisionObject::CF_STATIC_OBJECT);
  return !striking;
}
}  // namespace

bool GroupFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  if (BothPassiveSolids(static_cast<const btCollisionObject*>(a->m_clientObject),
                        static_cast<const btCollisionObject*>(b->m_clientObject)))
    return false;
  int g = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex2();
  if (g <= 0 || size_t(g) >= noSelf->size() || !(*noSelf)[size_t(g)]) return true;
  return static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex2() != g;
}

void PhysicsImpl::SetBodyGroup(BodySlot& b, int group) {
  for (auto& [id, members] : groupMembers) std::erase(members, &b);
  if (group > 0) groupMembers[group].push_back(&b);
  b.body->setUserIndex2(group);
  // Re-adding lets the broadphase find the body's pairs again under the new group.
  if (b.inWorld) ReAddBody(b);
}

bool PhysicsImpl::GroupSelfCollision(int group) const {
  return group <= 0 || size_t(group) >= groupNoSelf.size() || !groupNoSelf[size_t(group)];
}

void PhysicsImpl::SetGroupSelfCollision(int group, bool collide) {
  if (group <= 0 || GroupSelfCollision(group) == collide) return;
  if (size_t(group) >= groupNoSelf.size()) groupNoSelf.resize(size_t(group) + 1, 0);
  groupNoSelf[size_t(group)] = collide ? 0 : 1;
  auto it = groupMembers.find(group);
  if (it == groupMembers.end()) return;
  btOverlappingPairCache* cache = broadphase->getOverlappingPairCache();
  const std::vector<BodySlot*>& m = it->second;
  for (size_t i = 0; i < m.size(); ++i) {
    btBroadphaseProxy* pa = m[i]->inWorld ? m[i]->body->getBroadphaseHandle() : nullptr;
    if (!pa) continue;
    for (size_t k = i + 1; k < m.size(); ++k) {
      btBroadphaseProxy* pb = m[k]->inWorld ? m[k]->body->getBroadphaseHandle() : nullptr;
      if (!pb) continue;
      if (!collide) {
        cache->removeOverlappingPair(pa, pb, dispatcher.get());  // frees the pair's contacts too
      } else if (Intersect(static_cast<btDbvtProxy*>(pa)->leaf->volume,
                           static_cast<btDbvtProxy*>(pb)->leaf->volume)) {
        cache->addOverlappingPair(pa, pb);  // the broadphase only looks again when a box moves
      }
    }
  }
}

void PhysicsImpl::SwitchToDynamicInStep(BodySlot& b) {
  btRigidBody& body = *b.body;
  // The kinematic velocity of this step (from its target) carries over into the simulation.
  btVector3 v = body.getLinearVelocity(), w = body.getAngularVelocity();
  b.rb->isKinematic_ = false;
  b.moved = false;
  b.ApplySettings(gravity);
  body.setLinearVelocity(v);
  body.setAngularVelocity(w);
  body.activate(true);
  ++impactWakes;
  wokenInStep.push_back(&b);  // the pair cache is being walked: no pairs may be added now
}

void PhysicsImpl::FindPairsOf(BodySlot& b) {
  btBroadphaseProxy* self = b.inWorld ? b.body->getBroadphaseHandle() : nullptr;
  if (!self) return;
  struct Finder : btBroadphaseAabbCallback {
    btBroadphaseProxy* self = nullptr;
    btOverlappingPairCache* cache = nullptr;
    bool process(const btBroadphaseProxy* other) override {
      if (other != self)
        cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(other));  // filtered there
      return true;
    }
  } finder;
  finder.self = self;
  finder.cache = broadphase->getOverlappingPairCache();
  broadphase->aabbTest(self->m_aabbMin, self->m_aabbMax, finder);
}

void PhysicsImpl::WakeOnImpact(BodySlot& b) {
  int g = b.rb->collisionGroup_;
  auto it = g > 0 ? groupMembers.find(g) : groupMembers.end();
  if (it == groupMembers.end()) {
    SwitchToDynamicInStep(b);
    return;
  }
  for (BodySlot* m : it->second)
    if (m->inWorld && m->rb->isKinematic_ && m->rb->impactWakeSpeed_ >= 0) SwitchToDynamicInStep(*m);
}

namespace {
void FreeAlgorithm(btBroadphasePair& pair, btCollisionDispatcher& d) {
  if (!pair.m_algorithm) return;
  pair.m_algorithm->~btCollisionAlgorithm();
  d.freeCollisionAlgorithm(pair.m_algorithm);
  pair.m_algorithm = nullptr;
}

// A sphere's or capsule's core segment in world space and its radius; false for other shapes.
bool RoundCore(const btConvexShape& s, const btTransform& t, btVector3& p, btVector3& q, btScalar& radius) {
  if (s.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    p = q = t.getOrigin();
    radius = static_cast<const btSphereShape&>(s).getRadius();
    return true;
  }
  if (s.getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
  const auto& c = static_cast<const btCapsuleShape&>(s);
  const btVector3 half = t.getBasis().getColumn(c.getUpAxis()) * c.getHalfHeight();
  p = t.getOrigin() - half;
  q = t.getOrigin() + half;
  radius = c.getRadius();
  return true;
}

// The squared distance between segments p1q1 and p2q2 (Ericson, Real-Time Collision Detection 5.1.9).
btScalar SegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                          const btVector3& q2) {
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  constexpr btScalar kEps = btScalar(1e-12);
  btScalar s = 0, t = 0;
  if (a <= kEps && e <= kEps) return r.length2();
  if (a <= kEps) {
    t = btClamped(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= kEps) {
      s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2), denom = a * e - b * b;
      s = denom > kEps ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = btClamped((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  return (p1 + d1 * s - (p2 + d2 * t)).length2();
}

// How far a point lies outside a box (0 inside).
btScalar PointBoxDistance(const btBoxShape& box, const btTransform& t, const btVector3& point) {
  const btVector3 local = t.invXform(point), h = box.getHalfExtentsWithMargin();
  btVector3 out(0, 0, 0);
  for (int i = 0; i < 3; ++i) out[i] = std::max(btFabs(local[i]) - h[i], btScalar(0));
  return out.length();
}

// Whether two convex shapes overlap: the distance of their cores against their rounding. Spheres
// and capsules meet in closed form, and a box far from a round shape is settled without GJK (the
// penetration depth that contacts need is the costly part of the general test).
bool ConvexOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                   const btTransform& tb) {
  btVector3 pa, qa, pb, qb;
  btScalar ra, rb;
  const bool roundA = RoundCore(a, ta, pa, qa, ra), roundB = RoundCore(b, tb, pb, qb, rb);
  if (roundA && roundB) return SegmentDistance2(pa, qa, pb, qb) <= (ra + rb) * (ra + rb);
  if (roundA != roundB) {
    const btConvexShape& other = roundA ? b : a;
    if (other.getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btVector3& p = roundA ? pa : pb;
      const btVector3& q = roundA ? qa : qb;
      const btScalar r = roundA ? ra : rb;
      const btScalar gap =
          PointBoxDistance(static_cast<const btBoxShape&>(other), roundA ? tb : ta, (p + q) * btScalar(0.5));
      if (gap > (q - p).length() * btScalar(0.5) + r) return false;  // beyond the round shape's reach
      if (gap <= r) return true;                                     // its centre's rounding touches the box
    }
  }
  btGjkEpaSolver2::sResults r;
  if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), r))
    return r.distance <= a.getMargin() + b.getMargin();
  return r.status == btGjkEpaSolver2::sResults::Penetrating;
}

// The convex parts of a shape with their world poses and child indices (-1: not a compound).
template <class F>
bool ForEachConvexPart(const btCollisionShape* s, const btTransform& t, F&& f) {
  if (s->isCompound()) {
    auto* c = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < c->getNumChildShapes(); ++i) {
      const btCollisionShape* child = c->getChildShape(i);
      if (!child->isConvex()) return false;
      f(*static_cast<const btConvexShape*>(child), t * c->getChildTransform(i), i);
    }
    return true;
  }
  if (!s->isConvex()) return false;
  f(*static_cast<const btConvexShape*>(s), t, -1);
  return true;
}
}  // namespace

bool PhysicsImpl::TouchTrigger(const btCollisionObject* a, const btCollisionObject* b) {
  const btCollisionShape* sa = a->getCollisionShape();
  const btCollisionShape* sb = b->getCollisionShape();
  auto convexOrCompound = [](const btCollisionShape* s) {
    if (!s->isCompound()) return s->isConvex();
    auto* c = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < c->getNumChildShapes(); ++i)
      if (!c->getChildShape(i)->isConvex()) return false;
    return true;
  };
  if (!convexOrCompound(sa) || !convexOrCompound(sb)) return false;
  ForEachConvexPart(sa, a->getWorldTransform(), [&](const btConvexShape& pa, const btTransform& ta, int ia) {
    ForEachConvexPart(sb, b->getWorldTransform(),
                      [&](const btConvexShape& pb, const btTransform& tb, int ib) {
                        if (ConvexOverlap(pa, ta, pb, tb)) triggerTouches.push_back({a, b, ia, ib});
                      });
  });
  return true;
}

void PhysicsImpl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                               const btDispatcherInfo& info) {
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (BothPassiveSolids(o0, o1)) {
    FreeAlgorithm(pair, d);  // made while one of them was simulated: its contacts end with that
    return;
  }
  const int f0 = o0->getCollisionFlags(), f1 = o1->getCollisionFlags();
  if ((f0 | f1) & btCollisionObject::CF_NO_CONTACT_RESPONSE) {
    // A trigger: overlapping or not. Tested asleep too, since a body resting inside stays inside;
    // two static objects never meet. The cache keeps pairs whose padded boxes meet: most of those
    // whose exact boxes do not are settled first, without reading their shapes.
    const btBroadphaseProxy* p0 = pair.m_pProxy0;
    const btBroadphaseProxy* p1 = pair.m_pProxy1;
    if (!TestAabbAgainstAabb2(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax)) {
      FreeAlgorithm(pair, d);
      return;
    }
    if (!TriggerPairMeets(o0, o1)) {
      FreeAlgorithm(pair, d);
      return;
    }
    if (static_cast<ZenDispatcher&>(d).impl->TouchTrigger(o0, o1)) {
      FreeAlgorithm(pair, d);
      return;
    }
  }
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
  constexpr int kKinematic = btCollisionObject::CF_KINEMATIC_OBJECT;
  constexpr int kPassive = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (((f0 ^ f1) & kKinematic) == 0 || ((f0 | f1) & kPassive)) return;  // one kinematic, one dynamic body
  btCollisionObject* kin = (f0 & kKinematic) ? o0 : o1;
  btCollisionObject* dyn = kin == o0 ? o1 : o0;
  if (kin->getUserIndex() != kBodyObject || !pair.m_algorithm) return;
  auto* slot = static_cast<BodySlot*>(kin->getUserPointer());
  float speed = slot->rb->impactWakeSpeed_;
  if (speed < 0 || !slot->rb->isKinematic_) return;
  int g = kin->getUserIndex2();
  if (g > 0 && dyn->getUserIndex2() == g) return;
  auto* kb = static_cast<btRigidBody*>(kin);
  auto* db = btRigidBody::upcast(dyn);
  if (!db || (db->getLinearVelocity() - kb->getLinearVelocity()).length2() < speed * speed) return;
  if (dyn->getUserIndex() == kBodyObject && !static_cast<BodySlot*>(dyn->getUserPointer())->rb->wakesOthers_)
    return;
  PhysicsImpl& impl = *static_cast<ZenDispatcher&>(d).impl;
  impl.manifoldScratch.resize(0);
  pair.m_algorithm->getAllContactManifolds(impl.manifoldScratch);
  for (int i = 0; i < impl.manifoldScratch.size(); ++i)
    if (impl.manifoldScratch[i]->getNumContacts() > 0) {
      impl.WakeOnImpact(*slot);
      return;
    }
}

btCollisionObject* PhysicsImpl::ObjectOf(ColliderSlot& s) const {
  if (s.object) return s.object.get();
  return s.body ? s.body->body.get() : nullptr;
}

ColliderSlot* PhysicsImpl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderSlot*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  auto* b = static_cast<BodySlot*>(o->getUserPointer());
  if (b->solids.empty()) return nullptr;
  if (!b->compound) return b->solids[0];
  if (childIndex < 0 || size_t(childIndex) >= b->solids.size()) return b->solids[0];
  return b->solids[size_t(childIndex)];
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

}  // namespace internal
}  // namespace zen

namespace zen {
namespace internal {
// ---- resolving structure -------------------------------------------------------------------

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
    if (t->object->checkCollideWith(body)) t->object->setIgnoreCollisionCheck(body, true);
    for (ColliderSlot* u : b.triggers)
      if (u != t && u->object && t->object->checkCollideWith(u->object.get()))
        t->object->setIgnoreCollisionCheck(u->object.get(), true);
    t->layer = t->collider->gameObject().layer();
    world->addCollisionObject(t->object.get(), 1 << t->layer, MaskOf(t->layer));
  }
}

void PhysicsImpl::Resolve() {
  if (!structureDirty) return;
  structureDirty = false;
  bool owners = ownersDirty;
  ownersDirty = false;
  for (auto& s : colliders) {
    if (!owners && !s->dirty && s->trigger == s->collider->isTrigger()) continue;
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
  // Ignored pairs hold between the Bullet objects now in place.
  for (auto& [ra, rb] : ignoredPairs) {
    if (!ra || !rb || !ra->slot_ || !rb->slot_) continue;
    btCollisionObject* oa = ObjectOf(*ra->slot_);
    btCollisionObject* ob = ObjectOf(*rb->slot_);
    if (oa && ob && oa != ob && oa->checkCollideWith(ob)) oa->setIgnoreCollisionCheck(ob, true);
  }
  for (auto& j : joints)
    if (j->dirty) BuildJoint(*j);
  writeOrder.clear();
}

// ---- joints ----------------------------------------------------------------------------------

void PhysicsImpl::DropConstraint(JointSlot& j) {
  if (j.constraint) world->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
  j.dirty = true;
}

namespace {
btMatrix3x3 JointBasis(const Vec3& axis, const Vec3& secondary) {
  Vec3 x = axis.Normalized();
  if (x.SqrLength() < 0.5f) x = Vec3::Right();
  Vec3 y = secondary - x * Dot(secondary, x);
  y = y.Normalized();
  if (y.SqrLength() < 0.5f)
    y = std::fabs(x.y) < 0.9f ? Cross(Vec3::Forward(), x).Normalized() : Cross(x, Vec3::Right()).Normalized();
  Vec3 z = Cross(x, y);
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}
constexpr float kDeg = kDeg2Rad;
}  // namespace

void PhysicsImpl::BuildJoint(JointSlot& j) {
  DropConstraint(j);
  j.dirty = false;
  Joint& jt = *j.joint;
  Rigidbody* own = jt.GetComponent<Rigidbody>();
  if (!own || !own->slot_ || !own->slot_->inWorld) {
    if (!own)
      Log::Warningf("Joint on %s needs a Rigidbody on the same object", jt.gameObject().name().c_str());
    return;
  }
  Rigidbody* other = jt.connectedBody();
  BodySlot* sb = other && other->slot_ && other->slot_->inWorld ? other->slot_ : nullptr;
  if (other && !sb) return;  // connected body not simulated yet: built when it is
  if (other == own) {
    Log::Warningf("Joint on %s is connected to its own body", jt.gameObject().name().c_str());
    return;
  }
  BodySlot* sa = own->slot_;
  btRigidBody& A = *sa->body;
  btRigidBody& B = sb ? *sb->body : btTypedConstraint::getFixedBody();
  const Transform& t = jt.transform();
  Vec3 anchorW = t.TransformPoint(jt.anchor());

  auto* cj = dynamic_cast<ConfigurableJoint*>(&jt);
  Vec3 secondary = cj                                   ? cj->secondaryAxis()
                   : dynamic_cast<CharacterJoint*>(&jt) ? static_cast<CharacterJoint&>(jt).swingAxis()
                                                        : Vec3::Up();
  btMatrix3x3 basis = btMatrix3x3(ToBt(t.rotation())) * JointBasis(jt.axis(), secondary);
  btTransform frameW(basis, ToBt(anchorW));
  btTransform frameBW = frameW;
  if (jt.autoConfigureConnectedAnchor()) {
    jt.connectedAnchor_ = other ? other->transform().InverseTransformPoint(anchorW) : anchorW;
  } else {
    frameBW.setOrigin(
        ToBt(other ? other->transform().TransformPoint(jt.connectedAnchor()) : jt.connectedAnchor()));
  }
  // A body the game has moved since the last step (and a kinematic body, whose Bullet pose is
  // last step's until the step carries it to its target) is taken where it stands now.
  auto poseOf = [](BodySlot& s) -> btTransform {
    const Transform& bt = s.rb->transform();
    if (!s.rb->isKinematic_ && bt.changeVersion() == s.version) return s.body->getWorldTransform();
    return ToBt(bt.position(), bt.rotation()) * s.com;
  };
  btTransform frameA = poseOf(*sa).inverse() * frameW;
  btTransform frameB = sb ? poseOf(*sb).inverse() * frameBW : frameBW;

  std::unique_ptr<btTypedConstraint> c;
  if (cj) {
    auto d6 = std::make_unique<btGeneric6DofSpring2Constraint>(A, B, frameA, frameB, RO_XYZ);
    float lin = std::max(cj->linearLimit().limit, 0.f);
    for (int i = 0; i < 3; ++i) {
      switch (cj->motion(i)) {
        case ConfigurableJointMotion::Locked:
          d6->setLimit(i, 0, 0);
          break;
        case ConfigurableJointMotion::Limited:
          d6->setLimit(i, -lin, lin);
          break;
        case ConfigurableJointMotion::Free:
          d6->setLimit(i, 1, -1);
          break;
      }
    }
    float lo[3] = {cj->lowAngularXLimit().limit * kDeg,
                   -std::min(std::fabs(cj->angularYLimit().limit), 89.f) * kDeg,
                   -std::fabs(cj->angularZLimit().limit) * kDeg};
    float hi[3] = {cj->highAngularXLimit().limit * kDeg, -lo[1], -lo[2]};
    for (int i = 0; i < 3; ++i) {
      switch (cj->motion(3 + i)) {
        case ConfigurableJointMotion::Locked:
          d6->setLimit(3 + i, 0, 0);
          break;
        case ConfigurableJointMotion::Limited:
          d6->setLimit(3 + i, std::min(lo[i], hi[i]), std::max(lo[i], hi[i]));
          break;
        case ConfigurableJointMotion::Free:
          d6->setLimit(3 + i, 1, -1);
          break;
      }
    }
    c = std::move(d6);
  } else if (auto* ch = dynamic_cast<CharacterJoint*>(&jt)) {
    // Cone-twist frames: twist about x (axis), first swing about z (swingAxis).
    btMatrix3x3 cb = btMatrix3x3(ToBt(t.rotation())) * JointBasis(jt.axis(), ch->swingAxis());
    btMatrix3x3 twisted(cb[0][0], cb[0][2], -cb[0][1], cb[1][0], cb[1][2], -cb[1][1], cb[2][0], cb[2][2],
                        -cb[2][1]);
    btTransform fw(twisted, ToBt(anchorW));
    btTransform fbw = fw;
    fbw.setOrigin(frameBW.getOrigin());
    auto ct = std::make_unique<btConeTwistConstraint>(A, B, A.getWorldTransform().inverse() * fw,
                                                      sb ? B.getWorldTransform().inverse() * fbw : fbw);
    float twist = std::max(std::fabs(ch->lowTwistLimit().limit), std::fabs(ch->highTwistLimit().limit));
    ct->setLimit(std::fabs(ch->swing1Limit().limit) * kDeg, std::fabs(ch->swing2Limit().limit) * kDeg,
                 twist * kDeg);
    c = std::move(ct);
  } else {
    return;
  }
  float brk = std::min(jt.breakForce(), jt.breakTorque());
  if (std::isfinite(brk)) c->setBreakingImpulseThreshold(brk * Time::fixedDeltaTime());
  c->setUserConstraintPtr(&j);
  world->addConstraint(c.get(), !jt.enableCollision());
  j.constraint = std::move(c);
  j.a = sa;
  j.b = sb;
  j.driveDirty = true;
  A.activate(true);
  if (sb) B.activate(true);
}

void PhysicsImpl::ApplyDrive(JointSlot& j) {
  j.driveDirty = false;
  auto* cj = dynamic_cast<ConfigurableJoint*>(j.joint);
  if (!cj || !j.constraint) return;
  auto& d6 = static_cast<btGeneric6DofSpring2Constraint&>(*j.constraint);
  btVector3 target;
  btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToBt(cj->targetRotation().Normalized())),
                                                   target);
  bool slerp = cj->rotationDriveMode() == RotationDriveMode::Slerp;
  for (int i = 0; i < 3; ++i) {
    JointDrive d = slerp ? cj->slerpDrive() : (i == 0 ? cj->angularXDrive() : cj->angularYZDrive());
    bool on = cj->motion(3 + i) != ConfigurableJointMotion::Locked &&
              (d.positionSpring > 0 || d.positionDamper > 0);
    d6.enableMotor(3 + i, on);
    if (!on) continue;
    // A velocity servo towards the target: the spring sets the strength (its torque at one radian,
    // capped by maximumForce), spring over damper the speed. Stiff springs stay stable at 0.02 s.
    float speed = d.positionDamper > 0 ? std::clamp(d.positionSpring / d.positionDamper, 0.5f, 50.f) : 50.f;
    float force = std::min(d.maximumForce, d.positionSpring > 0 ? d.positionSpring : d.positionDamper);
    d6.setServo(3 + i, d.positionSpring > 0);
    d6.setServoTarget(3 + i, target[i]);
    d6.setTargetVelocity(3 + i, d.positionSpring > 0 ? speed : 0);
    d6.setMaxMotorForce(3 + i, force);
  }
  j.a->body->activate();
}

// ---- the step --------------------------------------------------------------------------------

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

void PhysicsImpl::PreStep() {
  CheckColliderTransforms();
  Resolve();
  UpdateListening();  // before any pose moves: what a trigger starts with is what the last step saw
  uint32_t mv = Physics::layerMatrixVersion();
  bool matrixChanged = mv != matrixVersion;
  matrixVersion = mv;
  for (auto& bp : bodies) {
    BodySlot& b = *bp;
    if (!b.inWorld) continue;
    Rigidbody& r = *b.rb;
    const Transform& t = r.transform();
    if (matrixChanged || r.gameObject().layer() != b.layer) ReAddBody(b);
    uint32_t v = t.changeVersion();
    if (v != b.version) {
      // The game moved the object: a kinematic body travels there during the step, others teleport.
      b.version = v;
      btTransform pose = ToBt(t.position(), t.rotation()) * b.com;
      if (r.isKinematic_) {
        b.motion.target = pose;
        b.moved = false;
      } else {
        b.body->setCenterOfMassTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        b.body->activate(true);
      }
    }
    b.velocityBefore = b.body->getLinearVelocity();
  }
  for (auto& cp : colliders) {
    ColliderSlot& s = *cp;
    btCollisionObject* o = s.object.get();
    if (!o || !o->getBroadphaseHandle()) continue;
    int layer = s.collider->gameObject().layer();
    if (matrixChanged || layer != s.layer) {
      s.layer = layer;
      world->removeCollisionObject(o);
      world->addCollisionObject(o, 1 << layer, s.muted ? 0 : MaskOf(layer));
      if (!s.body) o->setActivationState(ISLAND_SLEEPING);
      if (s.muted) o->forceActivationState(DISABLE_SIMULATION);
    }
    if (s.body) {
      const btTransform& bw =
          s.body->rb->isKinematic_ ? s.body->motion.target : s.body->body->getWorldTransform();
      o->setWorldTransform(bw * s.local);
    } else {
      uint32_t v = s.collider->transform().changeVersion();
      if (v != s.version) {
        s.version = v;
        o->setWorldTransform(ShapeWorldPose(*s.collider));
        world->updateSingleAabb(o);
      }
    }
  }
  for (auto& j : joints)
    if (j->driveDirty) ApplyDrive(*j);
}

void PhysicsImpl::StepBullet(float dt) {
  auto t0 = std::chrono::steady_clock::now();
  triggerTouches.clear();
  world->stepSimulation(dt, 0, dt);
  lastBulletSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void PhysicsImpl::ProjectJoints() {
  for (auto& j : joints) {
    const float limit = j->joint->projectionDistance_;
    if (limit < 0 || !j->constraint || !j->a || !j->b || j->b->rb->isKinematic_) continue;
    auto* d6 = dynamic_cast<btGeneric6DofSpring2Constraint*>(j->constraint.get());
    if (!d6) continue;
    btRigidBody& A = *j->a->body;
    btRigidBody& B = *j->b->body;
    const btVector3 pa = A.getWorldTransform() * d6->getFrameOffsetA().getOrigin();
    const btVector3 pb = B.getWorldTransform() * d6->getFrameOffsetB().getOrigin();
    const btVector3 error = pa - pb;
    const btScalar length = error.length();
    if (length <= limit) continue;
    btTransform moved = B.getWorldTransform();
    moved.setOrigin(moved.getOrigin() + error * (1 - limit / length));
    B.setCenterOfMassTransform(moved);
    B.setInterpolationWorldTransform(moved);
    B.setLinearVelocity(A.getVelocityInLocalPoint(pa - A.getCenterOfMassPosition()));
    B.activate(true);
  }
}

void PhysicsImpl::SortWriteOrderByDepth() {
  // A stable counting sort into kept buffers: std::stable_sort takes a heap buffer on every call,
  // and re-parenting in play (a dropped weapon holder) asks for this order again.
  int deepest = 0;
  for (BodySlot* b : writeOrder) deepest = std::max(deepest, b->depth);
  depthStarts.assign(size_t(deepest) + 2, 0);
  for (BodySlot* b : writeOrder) ++depthStarts[size_t(b->depth) + 1];
  for (size_t d = 1; d < depthStarts.size(); ++d) depthStarts[d] += depthStarts[d - 1];
  orderScratch.resize(writeOrder.size());
  for (BodySlot* b : writeOrder) orderScratch[depthStarts[size_t(b->depth)]++] = b;
  writeOrder.swap(orderScratch);
}

void PhysicsImpl::PostStep() {
  for (BodySlot* b : wokenInStep) FindPairsOf(*b);
  wokenInStep.clear();
  ProjectJoints();
  // Transforms follow bodies, parents first so a child's world pose is set against its parent's.
  bool reorder = writeOrder.size() != bodies.size();
  if (reorder) {
    writeOrder.clear();
    for (auto& b : bodies) writeOrder.push_back(b.get());
  }
  for (BodySlot* b : writeOrder) {
    const Transform& t = b->rb->transform();
    if (t.hierarchyVersion() == b->depthVersion) continue;  // no parent changed below the root
    b->depthVersion = t.hierarchyVersion();
    int d = Depth(t);
    if (d != b->depth) {
      b->depth = d;
      reorder = true;
    }
  }
  if (reorder) SortWriteOrderByDepth();
  for (BodySlot* b : writeOrder) {
    if (!b->inWorld) continue;
    Transform& t = b->rb->transform();
    if (b->rb->isKinematic_) {
      if (b->moved) {
        btTransform p = b->motion.target * b->com.inverse();
        t.SetPositionAndRotation(FromBt(p.getOrigin()), FromBt(p.getRotation()));
        b->version = t.changeVersion();
        b->moved = false;
      }
      continue;
    }
    if (b->body->isActive() || t.changeVersion() != b->version) {
      btTransform p = b->ObjectPose();
      t.SetPositionAndRotation(FromBt(p.getOrigin()), FromBt(p.getRotation()));
      b->version = t.changeVersion();
    }
  }
  for (auto& j : joints) {
    if (j->constraint && !j->constraint->isEnabled()) {
      brokenJoints.emplace_back(j->joint, std::min(j->joint->breakForce(), j->joint->breakTorque()));
      world->removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->a = j->b = nullptr;
    }
  }
  GatherPairs();
}

bool PhysicsImpl::PairLess(const Pair& x, const Pair& y) {
  if (x.a != y.a) return x.a < y.a;
  if (x.b != y.b) return x.b < y.b;
  return x.trigger < y.trigger;
}

bool PhysicsImpl::PairSame(const Pair& x, const Pair& y) {
  return x.a == y.a && x.b == y.b && x.trigger == y.trigger;
}

bool PhysicsImpl::TouchPair(const TriggerTouch& t, Pair& p) const {
  ColliderSlot* c0 = ColliderOf(t.a, t.childA);
  ColliderSlot* c1 = ColliderOf(t.b, t.childB);
  if (!c0 || !c1 || c0 == c1) return false;
  p.trigger = true;
  p.manifold = -1;
  uint64_t id0 = c0->collider->instanceId(), id1 = c1->collider->instanceId();
  if (id0 < id1) {
    p.a = id0, p.b = id1, p.ca = c0, p.cb = c1;
  } else {
    p.a = id1, p.b = id0, p.ca = c1, p.cb = c0;
  }
  return true;
}

void PhysicsImpl::UpdateListening() {
  bool newlyMuted = false, dropPairs = false;
  unmutedNow.clear();
  if (conditionalDirty) {
    conditionalDirty = false;
    conditional.clear();
    for (auto& cp : colliders)
      if (cp->muted || cp->collider->listensWhile()) conditional.push_back(cp.get());
  }
  for (ColliderSlot* cp : conditional) {
    ColliderSlot& s = *cp;
    const std::function<bool()>& condition = s.collider->listensWhile();
    btCollisionObject* o = s.object.get();
    btBroadphaseProxy* proxy = o ? o->getBroadphaseHandle() : nullptr;
    if (!s.muted && !condition) continue;
    if (!proxy || !s.trigger || !condition || condition()) {
      if (s.muted && proxy) {
        proxy->m_collisionFilterMask = MaskOf(s.layer);
        o->forceActivationState(s.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        unmutedNow.push_back(&s);
      }
      s.muted = false;
      continue;
    }
    if (proxy->m_collisionFilterMask != 0) {        // just muted, or added again since
      proxy->m_collisionFilterMask = 0;             // the broadphase filter offers it no pairs
      o->forceActivationState(DISABLE_SIMULATION);  // nor moves its box
      dropPairs = true;
    }
    newlyMuted |= !s.muted;
    s.muted = true;
  }
  if (newlyMuted) std::erase_if(pairs, [](const Pair& p) { return p.ca->muted || p.cb->muted; });
  if (dropPairs) {
    btOverlappingPairCache* cache = broadphase->getOverlappingPairCache();
    btBroadphasePairArray& all = cache->getOverlappingPairArray();
    dropScratch.clear();
    for (int i = 0; i < all.size(); ++i)
      if (!all[i].m_pProxy0->m_collisionFilterMask || !all[i].m_pProxy1->m_collisionFilterMask)
        dropScratch.emplace_back(all[i].m_pProxy0, all[i].m_pProxy1);
    for (auto& [a, b] : dropScratch) cache->removeOverlappingPair(a, b, dispatcher.get());
  }
  if (unmutedNow.empty()) return;
  for (ColliderSlot* s : unmutedNow) TakeCurrentTouches(*s);
  std::sort(pairs.begin(), pairs.end(), PairLess);
  pairs.erase(std::unique(pairs.begin(), pairs.end(), PairSame), pairs.end());
}

void PhysicsImpl::RefreshMutedBoxes() {
  for (ColliderSlot* s : conditional)
    if (s->muted && s->object && s->object->getBroadphaseHandle()) world->updateSingleAabb(s->object.get());
}

void PhysicsImpl::TakeCurrentTouches(ColliderSlot& s) {
  btCollisionObject* o = s.object.get();
  world->updateSingleAabb(o);  // the box stood still while muted
  struct Finder : btBroadphaseAabbCallback {
    PhysicsImpl* impl = nullptr;
    btBroadphaseProxy* self = nullptr;
    bool process(const btBroadphaseProxy* found) override {
      auto* other = const_cast<btBroadphaseProxy*>(found);
      if (other == self || !impl->groupFilter.needBroadphaseCollision(self, other)) return true;
      // The pair the broadphase would have kept while the box stood inside its padding.
      impl->broadphase->getOverlappingPairCache()->addOverlappingPair(self, other);
      auto* a = static_cast<btCollisionObject*>(self->m_clientObject);
      auto* b = static_cast<btCollisionObject*>(other->m_clientObject);
      if (!TriggerPairMeets(a, b)) return true;
      const size_t n = impl->triggerTouches.size();
      if (impl->TouchTrigger(a, b))
        for (size_t i = n; i < impl->triggerTouches.size(); ++i) {
          Pair p;
          if (impl->TouchPair(impl->triggerTouches[i], p)) impl->pairs.push_back(p);
        }
      impl->triggerTouches.resize(n);
      return true;
    }
  } finder;
  finder.impl = this;
  finder.self = o->getBroadphaseHandle();
  broadphase->aabbTest(finder.self->m_aabbMin, finder.self->m_aabbMax, finder);
}

void PhysicsImpl::GatherPairs() {
  nextPairs.clear();
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const btManifoldPoint& p0 = m->getContactPoint(0);
    ColliderSlot* c0 = ColliderOf(m->getBody0(), p0.m_index0);
    ColliderSlot* c1 = ColliderOf(m->getBody1(), p0.m_index1);
    if (!c0 || !c1 || c0 == c1) continue;
    Pair p;
    p.trigger = c0->trigger || c1->trigger;
    p.manifold = i;
    uint64_t id0 = c0->collider->instanceId(), id1 = c1->collider->instanceId();
    if (id0 < id1) {
      p.a = id0;
      p.b = id1;
      p.ca = c0;
      p.cb = c1;
    } else {
      p.a = id1;
      p.b = id0;
      p.ca = c1;
      p.cb = c0;
    }
    nextPairs.push_back(p);
  }
  for (const TriggerTouch& t : triggerTouches) {
    Pair p;
    if (TouchPair(t, p)) nextPairs.push_back(p);
  }
  auto less = PairLess;
  auto same = PairSame;
  std::sort(nextPairs.begin(), nextPairs.end(), [&](const Pair& x, const Pair& y) {
    if (!same(x, y)) return less(x, y);
    return x.manifold < y.manifold;
  });
  nextPairs.erase(std::unique(nextPairs.begin(), nextPairs.end(), same), nextPairs.end());

  // Diff with the previous step: new pairs enter, missing ones exit.
  events.clear();
  contactBuffer.clear();
  auto velocityOf = [](ColliderSlot* c) {
    return c->body && c->body->inWorld ? FromBt(c->body->rb->isKinematic_ ? c->body->body->getLinearVelocity()
                                                                          : c->body->velocityBefore)
                                       : Vec3{};
  };
  auto push = [&](Event::Kind k, const Pair& p, bool withContacts) {
    Event e{k, p.ca->collider, p.cb->collider, velocityOf(p.ca), velocityOf(p.cb), int(contactBuffer.size()),
            0};
    if (withContacts && p.manifold >= 0) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(p.manifold);
      bool aIsBody0 = ColliderOf(m->getBody0(), m->getContactPoint(0).m_index0) == p.ca;
      for (int i = 0; i < m->getNumContacts(); ++i) {
        const btManifoldPoint& mp = m->getContactPoint(i);
        ContactPoint cp;
        cp.point = FromBt(aIsBody0 ? mp.getPositionWorldOnA() : mp.getPositionWorldOnB());
        cp.normal = FromBt(aIsBody0 ? mp.m_normalWorldOnB : -mp.m_normalWorldOnB);
        cp.separation = mp.getDistance();
        contactBuffer.push_back(cp);
      }
      e.contactCount = m->getNumContacts();
    }
    events.push_back(std::move(e));
  };
  size_t i = 0, k = 0;
  while (i < pairs.size() || k < nextPairs.size()) {
    if (k >= nextPairs.size() || (i < pairs.size() && less(pairs[i], nextPairs[k]))) {
      push(pairs[i].trigger ? Event::TriggerExit : Event::CollisionExit, pairs[i], false);
      ++i;
    } else if (i >= pairs.size() || less(nextPairs[k], pairs[i])) {
      push(nextPairs[k].trigger ? Event::TriggerEnter : Event::CollisionEnter, nextPairs[k], true);
      ++k;
    } else {
      if (nextPairs[k].trigger && owner.sendTriggerStay()) push(Event::TriggerStay, nextPairs[k], false);
      ++i;
      ++k;
    }
  }
  pairs.swap(nextPairs);
}

void PhysicsImpl::Deliver(bool) {
  if (delivering) return;
  delivering = true;
  static constexpr const char* kNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit",
                                           "OnCollisionEnter", "OnCollisionExit"};
  // Handlers may add, remove or destroy anything: every delivery re-checks that both sides live.
  for (size_t n = 0; n < events.size(); ++n) {
    for (int side = 0; side < 2; ++side) {
      Event& e = events[n];
      Collider* self = (side == 0 ? e.a : e.b).get();
      Collider* other = (side == 0 ? e.b : e.a).get();
      if (!self || !other) break;
      GameObject* targets[2] = {&self->gameObject(), nullptr};
      if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0])
        targets[1] = &rb->gameObject();
      Ref<GameObject> second = targets[1];
      for (int ti = 0; ti < 2; ++ti) {
        Event& ev = events[n];
        self = (side == 0 ? ev.a : ev.b).get();
        other = (side == 0 ? ev.b : ev.a).get();
        GameObject* target = ti == 0 ? (self ? &self->gameObject() : nullptr) : second.get();
        if (!self || !other || !target || !target->activeInHierarchy()) continue;
        const char* name = kNames[ev.kind];
        if (ev.kind <= Event::TriggerExit) {
          target->SendMessage<Collider>(name, *other);
          continue;
        }
        Collision& c = scratch;
        c.collider = other;
        c.rigidbody = other->attachedRigidbody();
        c.gameObject = &other->gameObject();
        c.transform = c.rigidbody ? &c.rigidbody->transform() : &other->transform();
        c.relativeVelocity = side == 0 ? ev.velocityB - ev.velocityA : ev.velocityA - ev.velocityB;
        c.contacts.clear();
        for (int q = 0; q < ev.contactCount; ++q) {
          ContactPoint cp = contactBuffer[size_t(ev.contactStart + q)];
          if (side == 1) cp.normal = -cp.normal;
          cp.thisCollider = self;
          cp.otherCollider = other;
          c.contacts.push_back(cp);
        }
        target->SendMessage<Collision>(name, c);
      }
    }
  }
  events.clear();
  for (size_t n = 0; n < brokenJoints.size(); ++n) {
    Joint* j = brokenJoints[n].first.get();
    if (!j) continue;
    float f = brokenJoints[n].second;
    j->gameObject().SendMessage<float>("OnJointBreak", f);
    if ((j = brokenJoints[n].first.get())) Destroy(j);
  }
  brokenJoints.clear();
  delivering = false;
}

}  // namespace internal

// ---- PhysicsWorld ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<internal::PhysicsImpl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() { return World::Get().GetOrAddSubsystem<PhysicsWorld>(); }

Vec3 PhysicsWorld::gravity() const { return internal::FromBt(impl_->gravity); }

void PhysicsWorld::SetGravity(const Vec3& g) {
  impl_->gravity = internal::ToBt(g);
  impl_->world->setGravity(impl_->gravity);
  for (auto& b : impl_->bodies)
    if (b->rb->useGravity() && !b->rb->isKinematic()) {
      b->body->setGravity(impl_->gravity);
      b->body->activate();
    }
}

int PhysicsWorld::solverIterations() const { return impl_->solverIterations; }

void PhysicsWorld::SetSolverIterations(int n) {
  impl_->solverIterations = std::max(1, n);
  impl_->world->getSolverInfo().m_numIterations = impl_->solverIterations;
}

void PhysicsWorld::Step() {
  impl_->PreStep();
  impl_->StepBullet(Time::fixedDeltaTime());
  impl_->PostStep();
  impl_->Deliver(sendTriggerStay_);
}

void PhysicsWorld::SyncTransforms() { impl_->PreStep(); }
void PhysicsWorld::FixedStep() { Step(); }
void PhysicsWorld::SceneUnloading() { impl_->Rebuild(); }

void PhysicsWorld::SetGroupSelfCollision(int group, bool collide) {
  impl_->SetGroupSelfCollision(group, collide);
}
bool PhysicsWorld::groupSelfCollision(int group) const { return impl_->GroupSelfCollision(group); }
int PhysicsWorld::impactWakeCount() const { return impl_->impactWakes; }

int PhysicsWorld::bodyCount() const { return int(impl_->bodies.size()); }
int PhysicsWorld::staticCount() const {
  int n = 0;
  for (auto& c : impl_->colliders)
    if (!c->body) ++n;
  return n;
}
int PhysicsWorld::jointCount() const {
  int n = 0;
  for (auto& j : impl_->joints)
    if (j->constraint) ++n;
  return n;
}
int PhysicsWorld::contactPairCount() const { return int(impl_->pairs.size()); }
double PhysicsWorld::lastSimulationSeconds() const { return impl_->lastBulletSeconds; }

}  // namespace zen
