/*
 * Static entry points for scene queries and collision settings. A query first synchronises the
 * current world's physics with the scene, then runs a Bullet test whose callback filters objects
 * by layer and trigger setting, and finally maps each Bullet object and child index back to a
 * collider. The layer matrix and the global trigger setting are shared by all worlds. Gravity,
 * ignored pairs and group settings go to the current world, and setting them without one does
 * nothing.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace zen {

using internal::FromBt;
using internal::ToBt;

namespace {

// Bit b of rows[a] is set when layers a and b collide, and both halves of the matrix are kept
// equal. It starts with every pair colliding. The version starts at 1 while PhysicsImpl's
// matrixVersion starts at 0, so the two differ at first.
struct LayerMatrix {
  uint32_t rows[32];
  uint32_t version = 1;
  LayerMatrix() { std::fill(std::begin(rows), std::end(rows), ~0u); }
};
LayerMatrix& Matrix() {
  static LayerMatrix m;
  return m;
}
bool gQueriesHitTriggers = false;

// UseGlobal reads the global setting at the time of the query; a value other than Collide or
// UseGlobal leaves triggers out.
bool HitsTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide ||
         (q == QueryTriggerInteraction::UseGlobal && gQueriesHitTriggers);
}

/// The physics of the current world, synchronised with the scene, or nullptr without a world.
internal::PhysicsImpl* Synced() {
  World* w = World::Current();
  if (!w) return nullptr;
  PhysicsWorld& pw = w->GetOrAddSubsystem<PhysicsWorld>();
  // Queries can come between steps, after objects were moved by script, so the poses are
  // synchronised first. Triggers that are not listening have their boxes left alone meanwhile;
  // without the refresh a query would look for them at an old place.
  pw.SyncTransforms();
  pw.impl().RefreshMutedBoxes();
  return &pw.impl();
}

// Triggers are told apart by Bullet's no-contact-response flag, so no collider lookup is needed
// during the broadphase walk.
bool PassesTriggerTest(const btBroadphaseProxy* proxy, bool triggers) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return triggers || !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// A query asks about the object's layer only: what the object itself meets in the simulation (its
// mask, zero for a trigger that is not listening) does not hide it.
bool InQueryLayers(const btBroadphaseProxy* proxy, int layerMask) {
  return (proxy->m_collisionFilterGroup & layerMask) != 0;
}

// For a compound shape Bullet passes the child's index in m_triangleIndex. A plain shape hit by a
// ray comes without shape info and gives -1.
int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  ClosestRay(const btVector3& a, const btVector3& b, bool t) : ClosestRayResultCallback(a, b), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return InQueryLayers(p, m_collisionFilterMask) && PassesTriggerTest(p, triggers);
  }
  // Bullet reports a hit here only when it is no farther than the closest so far, so the child
  // stored last belongs to the hit that the base class keeps.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    child = ChildIndex(r.m_localShapeInfo);
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
  bool triggers;
  int child = -1;
};

struct AllRay : btCollisionWorld::AllHitsRayResultCallback {
  AllRay(const btVector3& a, const btVector3& b, bool t) : AllHitsRayResultCallback(a, b), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return InQueryLayers(p, m_collisionFilterMask) && PassesTriggerTest(p, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // One entry per reported hit, including -1, keeps children parallel to the arrays the base
    // class fills; RaycastAll reads them by the same index.
    children.push_back(ChildIndex(r.m_localShapeInfo));
    return AllHitsRayResultCallback::addSingleResult(r, normalInWorld);
  }
  bool triggers;
  std::vector<int> children;
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
  ClosestSweep(const btVector3& a, const btVector3& b, bool t)
      : ClosestConvexResultCallback(a, b), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return InQueryLayers(p, m_collisionFilterMask) && PassesTriggerTest(p, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
  bool triggers;
  int child = -1;
};

struct Overlap : btCollisionWorld::ContactResultCallback {
  Overlap(const btCollisionObject* self, internal::PhysicsImpl& i, std::vector<Collider*>& o, bool t)
      : self(self), impl(i), out(o), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return InQueryLayers(p, m_collisionFilterMask) && PassesTriggerTest(p, triggers);
  }
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // Bullet may pass the probe on either side, so the other object and its child index are picked
    // together. Mixing the sides would look up the wrong child of a compound body.
    bool firstIsSelf = w0->getCollisionObject() == self;
    const btCollisionObject* o = firstIsSelf ? w1->getCollisionObject() : w0->getCollisionObject();
    // Called once per contact point, so one collider can come up several times; the search keeps
    // it in the list once.
    if (internal::ColliderSlot* s = impl.ColliderOf(o, firstIsSelf ? i1 : i0))
      if (std::find(out.begin(), out.end(), s->collider) == out.end()) out.push_back(s->collider);
    return 0;
  }
  const btCollisionObject* self;
  internal::PhysicsImpl& impl;
  std::vector<Collider*>& out;
  bool triggers;
};

// Returns false and leaves hit unwritten when the object and child belong to no registered
// collider. The rigidbody is null for a collider without a body.
bool FillHit(internal::PhysicsImpl& impl, const btCollisionObject* o, int child, const btVector3& point,
             const btVector3& normal, float distance, RaycastHit& hit) {
  internal::ColliderSlot* s = impl.ColliderOf(o, child);
  if (!s) return false;
  hit.point = FromBt(point);
  hit.normal = FromBt(normal).Normalized();
  hit.distance = distance;
  hit.collider = s->collider;
  hit.rigidbody = s->body ? s->body->rb : nullptr;
  return true;
}

// Bullet needs a finite end point, so infinity and NaN become the maximum distance. Finite values
// are clamped: -5 gives 0.
float ClampDistance(float d) {
  return std::isfinite(d) ? std::clamp(d, 0.f, Physics::kMaxRayDistance) : Physics::kMaxRayDistance;
}

}  // namespace

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  // The check also guards the shifts and row accesses below: shifting a 32-bit value by 32 or more
  // is undefined.
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Warningf("IgnoreLayerCollision: layers %d and %d must be 0..31", a, b);
    return;
  }
  LayerMatrix& m = Matrix();
  uint32_t before[2] = {m.rows[a], m.rows[b]};
  if (ignore) {
    // Both rows change so that the answer does not depend on argument order. Ignoring layers 3 and
    // 5 clears bit 5 (0x20) in row 3 and bit 3 (0x08) in row 5.
    m.rows[a] &= ~(1u << b);
    m.rows[b] &= ~(1u << a);
  } else {
    m.rows[a] |= 1u << b;
    m.rows[b] |= 1u << a;
  }
  // The version moves only on a real change, so repeating a setting does not make users of
  // layerMatrixVersion refresh anything.
  if (before[0] != m.rows[a] || before[1] != m.rows[b]) ++m.version;
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !(Matrix().rows[a] & (1u << b));
}

// A layer out of range gives 0, which collides with nothing. A full row comes out as -1, the same
// 32 bits as a signed int.
int Physics::GetLayerCollisionMask(int layer) {
  if (layer < 0 || layer > 31) return 0;
  return int(Matrix().rows[layer]);
}

void Physics::ResetLayerCollisions() {
  LayerMatrix& m = Matrix();
  std::fill(std::begin(m.rows), std::end(m.rows), ~0u);
  ++m.version;
}

uint32_t Physics::layerMatrixVersion() { return Matrix().version; }

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  if (World* w = World::Current()) w->GetOrAddSubsystem<PhysicsWorld>().impl().IgnorePair(a, b, ignore);
}

// Ids start at 1 and are shared by all worlds, so 0 is not handed out.
int Physics::NewCollisionGroup() {
  static int next = 0;
  return ++next;
}

void Physics::SetGroupSelfCollision(int group, bool collide) {
  if (World* w = World::Current()) w->GetOrAddSubsystem<PhysicsWorld>().SetGroupSelfCollision(group, collide);
}

bool Physics::GetGroupSelfCollision(int group) {
  World* w = World::Current();
  // Without a world the answer is the default: members of a group collide with each other.
  return w ? w->GetOrAddSubsystem<PhysicsWorld>().groupSelfCollision(group) : true;
}

bool Physics::queriesHitTriggers() { return gQueriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { gQueriesHitTriggers = hit; }

Vec3 Physics::gravity() {
  World* w = World::Current();
  return w ? w->GetOrAddSubsystem<PhysicsWorld>().gravity() : Vec3{0, -9.81f, 0};
}

void Physics::SetGravity(const Vec3& g) {
  if (World* w = World::Current()) w->GetOrAddSubsystem<PhysicsWorld>().SetGravity(g);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction q) {
  internal::PhysicsImpl* impl = Synced();
  Vec3 dir = direction.Normalized();
  // A zero direction has no ray to cast and counts as a miss. Other directions may have any
  // length, since only the normalized one is used.
  if (!impl || dir.SqrLength() == 0) return false;
  float len = ClampDistance(maxDistance);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  ClosestRay cb(from, to, HitsTriggers(q));
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = layerMask;
  impl->world->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  // Bullet gives the hit as a fraction of the ray: 0.3 of a 50 m ray is a distance of 15.
  return FillHit(*impl, cb.m_collisionObject, cb.child, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                 cb.m_closestHitFraction * len, hit);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q) {
  std::vector<RaycastHit> hits;
  internal::PhysicsImpl* impl = Synced();
  Vec3 dir = direction.Normalized();
  if (!impl || dir.SqrLength() == 0) return hits;
  float len = ClampDistance(maxDistance);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  AllRay cb(from, to, HitsTriggers(q));
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = layerMask;
  impl->world->rayTest(from, to, cb);
  for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
    RaycastHit h;
    if (FillHit(*impl, cb.m_collisionObjects[i], cb.children[size_t(i)], cb.m_hitPointWorld[i],
                cb.m_hitNormalWorld[i], cb.m_hitFractions[i] * len, h))
      hits.push_back(h);
  }
  // Bullet reports hits in the order it visits objects, not by distance. The stable sort keeps
  // that order between hits at equal distance.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction q) {
  internal::PhysicsImpl* impl = Synced();
  Vec3 dir = direction.Normalized();
  // Written as !(radius > 0) so that NaN is refused along with zero and negative radii.
  if (!impl || dir.SqrLength() == 0 || !(radius > 0)) return false;
  float len = ClampDistance(maxDistance);
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), ToBt(origin)),
      to(btQuaternion::getIdentity(), ToBt(origin + dir * len));
  ClosestSweep cb(from.getOrigin(), to.getOrigin(), HitsTriggers(q));
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = layerMask;
  impl->world->convexSweepTest(&sphere, from, to, cb);
  if (!cb.hasHit()) return false;
  // The distance is how far the sphere's centre travels, not how far the contact point is. A
  // sphere of radius 0.5 cast straight at a wall 10 m away, with a 20 m limit, stops at fraction
  // 0.475, about 9.5 m.
  return FillHit(*impl, cb.m_hitCollisionObject, cb.child, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                 cb.m_closestHitFraction * len, hit);
}

int Physics::OverlapSphereNonAlloc(const Vec3& center, float radius, std::vector<Collider*>& out,
                                   int layerMask, QueryTriggerInteraction q) {
  // Cleared before the early return, so a failed query leaves no old results; the vector's
  // capacity is kept for the next call.
  out.clear();
  internal::PhysicsImpl* impl = Synced();
  if (!impl || !(radius > 0)) return 0;
  btSphereShape sphere(radius);
  // The probe is not added to the world: contactTest only borrows it, and it must outlive just
  // this call.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  Overlap cb(&probe, *impl, out, HitsTriggers(q));
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = layerMask;
  impl->world->contactTest(&probe, cb);
  // Sorting by instance id makes the order independent of how Bullet walks its broadphase.
  std::sort(out.begin(), out.end(),
            [](Collider* a, Collider* b) { return a->instanceId() < b->instanceId(); });
  return int(out.size());
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
  std::vector<Collider*> out;
  OverlapSphereNonAlloc(center, radius, out, layerMask, q);
  return out;
}

}  // namespace zen
