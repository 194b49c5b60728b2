// Triggers: the exact overlap test of trigger shapes (no contact points needed), and triggers that
// listen only while a condition holds.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <functional>

#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/internal/physics_shared.h"

namespace zen::internal {

namespace {
// A sphere's or capsule's core segment in world space and its radius; false for other shapes.
bool RoundCore(const btConvexShape& s, const btTransform& t, btVector3& p, btVector3& q, btScalar& radius) {
  if (s.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    // A sphere is a segment of no length, which lets spheres and capsules share one distance test.
    p = q = t.getOrigin();
    radius = static_cast<const btSphereShape&>(s).getRadius();
    return true;
  }
  if (s.getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
  const auto& c = static_cast<const btCapsuleShape&>(s);
  // The half height covers the straight part only; the round ends come from the radius. The basis
  // column is the capsule's own axis in world space.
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
  // Segments shorter than about a millionth count as points, which keeps the divisions below away
  // from zero.
  if (a <= kEps && e <= kEps) return r.length2();
  if (a <= kEps) {
    t = btClamped(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= kEps) {
      s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2), denom = a * e - b * b;
      // Parallel segments have no single closest pair, so s starts at 0 and t is found from it.
      s = denom > kEps ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      // The best t for this s. If it falls off the second segment it is clamped and s is worked
      // out again for that end. From (0,0,0)-(2,0,0) to (3,1,0)-(3,3,0), s clamps to 1, t comes
      // out as -0.5 and becomes 0, s stays 1, and the squared distance is 2.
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
  // In the box's own space each axis can be judged alone. With half extents of 1, the point (3,
  // 0.5, 0) lies 2 outside on x and 0 on the others, so the distance is 2.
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
  // Exact touching counts as overlap, and comparing squares spares a root.
  if (roundA && roundB) return SegmentDistance2(pa, qa, pb, qb) <= (ra + rb) * (ra + rb);
  if (roundA != roundB) {
    const btConvexShape& other = roundA ? b : a;
    if (other.getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btVector3& p = roundA ? pa : pb;
      const btVector3& q = roundA ? qa : qb;
      const btScalar r = roundA ? ra : rb;
      // Measured from the middle of the core segment. For a capsule with a half length of 1 and a
      // radius of 0.5, a gap above 1.5 is a miss and one up to 0.5 a hit; between them the
      // direction of the capsule matters and GJK decides.
      const btScalar gap =
          PointBoxDistance(static_cast<const btBoxShape&>(other), roundA ? tb : ta, (p + q) * btScalar(0.5));
      if (gap > (q - p).length() * btScalar(0.5) + r) return false;  // beyond the round shape's reach
      if (gap <= r) return true;                                     // its centre's rounding touches the box
    }
  }
  btGjkEpaSolver2::sResults r;
  // The distance is between the shapes without their margins, so the margins are added back in the
  // comparison.
  if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), r))
    return r.distance <= a.getMargin() + b.getMargin();
  // Distance also returns false when the cores themselves intersect, which is an overlap. A failed
  // search has another status and counts as no overlap.
  return r.status == btGjkEpaSolver2::sResults::Penetrating;
}

// The convex parts of a shape with their world poses and child indices (-1: not a compound).
template <class F>
bool ForEachConvexPart(const btCollisionShape* s, const btTransform& t, F&& f) {
  if (s->isCompound()) {
    auto* c = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < c->getNumChildShapes(); ++i) {
      const btCollisionShape* child = c->getChildShape(i);
      // Parts before this one have already been passed to f, so a caller that needs all or nothing
      // must check the shape beforehand.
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

// Records a touch for each pair of overlapping parts. The result says whether the shapes could be
// tested this way, not whether they overlap.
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
  // Checked before anything is recorded, so a false result leaves triggerTouches as it was and the
  // contact test can take over without duplicates.
  if (!convexOrCompound(sa) || !convexOrCompound(sb)) return false;
  ForEachConvexPart(sa, a->getWorldTransform(), [&](const btConvexShape& pa, const btTransform& ta, int ia) {
    ForEachConvexPart(sb, b->getWorldTransform(),
                      [&](const btConvexShape& pb, const btTransform& tb, int ib) {
                        // Two parts of one compound inside the same trigger give two touches. The
                        // child indices let ColliderOf tell the parts apart, and repeats of one
                        // collider pair are removed later.
                        if (ConvexOverlap(pa, ta, pb, tb)) triggerTouches.push_back({a, b, ia, ib});
                      });
  });
  return true;
}

// Mutes triggers whose condition is false and brings back those whose condition holds. Neither
// change sends a message by itself, because the remembered pairs are adjusted to match.
void PhysicsImpl::UpdateListening() {
  bool newlyMuted = false, dropPairs = false;
  unmutedNow.clear();
  if (conditionalDirty) {
    conditionalDirty = false;
    conditional.clear();
    // Muted triggers are listed even when their condition has been removed, so that the loop below
    // can unmute them.
    for (auto& cp : colliders)
      if (cp->muted || cp->collider->listensWhile()) conditional.push_back(cp.get());
  }
  for (ColliderSlot* cp : conditional) {
    ColliderSlot& s = *cp;
    const std::function<bool()>& condition = s.collider->listensWhile();
    btCollisionObject* o = s.object.get();
    btBroadphaseProxy* proxy = o ? o->getBroadphaseHandle() : nullptr;
    if (!s.muted && !condition) continue;
    // The condition is asked last, and only for a trigger that is in the world. One that has left
    // the world or stopped being a trigger is simply unmuted.
    if (!proxy || !s.trigger || !condition || condition()) {
      if (s.muted && proxy) {
        proxy->m_collisionFilterMask = MaskOf(s.layer);
        // A trigger on a body is kept awake; one without a body rests asleep like other static
        // objects.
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
  // Forgetting the pairs here means GatherPairs finds nothing missing, so muting sends no exit
  // messages.
  if (newlyMuted) std::erase_if(pairs, [](const Pair& p) { return p.ca->muted || p.cb->muted; });
  if (dropPairs) DropMaskedPairs();
  if (unmutedNow.empty()) return;
  // What already overlaps is entered as if it had been touching in the last step. It gets no enter
  // message; if it stays it can get a stay, and if it leaves during the step, an exit.
  for (ColliderSlot* s : unmutedNow) TakeCurrentTouches(*s);
  // The new pairs were appended at the end, but the merge in GatherPairs needs a sorted list
  // without repeats.
  std::sort(pairs.begin(), pairs.end(), PairLess);
  pairs.erase(std::unique(pairs.begin(), pairs.end(), PairSame), pairs.end());
}

void PhysicsImpl::DropMaskedPairs() {
  btOverlappingPairCache* cache = broadphase->getOverlappingPairCache();
  btBroadphasePairArray& all = cache->getOverlappingPairArray();
  // Pairs are collected first, because removing one reorders the array being read.
  dropScratch.clear();
  for (int i = 0; i < all.size(); ++i)
    if (!all[i].m_pProxy0->m_collisionFilterMask || !all[i].m_pProxy1->m_collisionFilterMask)
      dropScratch.emplace_back(all[i].m_pProxy0, all[i].m_pProxy1);
  for (auto& [a, b] : dropScratch) cache->removeOverlappingPair(a, b, dispatcher.get());
}

// Masks are cleared for all the leaving bodies first, so the cache is swept once and not once per
// body. The masks stay empty afterwards: an object that is to collide again must be given its mask
// anew.
void PhysicsImpl::DropPairsOf(const std::vector<Rigidbody*>& leaving) {
  bool any = false;
  auto mute = [&any](btCollisionObject* o) {
    btBroadphaseProxy* proxy = o ? o->getBroadphaseHandle() : nullptr;
    // An object already masked adds nothing to remove, so on its own it does not cause a sweep.
    if (!proxy || proxy->m_collisionFilterMask == 0) return;
    proxy->m_collisionFilterMask = 0;
    any = true;
  };
  for (Rigidbody* rb : leaving) {
    BodySlot* s = rb ? rb->slot_ : nullptr;
    if (!s) continue;
    if (s->inWorld) mute(s->body.get());
    for (ColliderSlot* t : s->triggers) mute(t->object.get());
  }
  if (any) DropMaskedPairs();
}

// Bullet does not move the boxes of muted triggers along with their objects, so this brings them
// up to date on request.
void PhysicsImpl::RefreshMutedBoxes() {
  for (ColliderSlot* s : conditional)
    if (s->muted && s->object && s->object->getBroadphaseHandle()) world->updateSingleAabb(s->object.get());
}

// Finds what overlaps a trigger at the moment it is unmuted. Its mask must be restored first, or
// the filter below would turn every candidate away.
void PhysicsImpl::TakeCurrentTouches(ColliderSlot& s) {
  btCollisionObject* o = s.object.get();
  world->updateSingleAabb(o);  // the box stood still while muted
  struct Finder : btBroadphaseAabbCallback {
    PhysicsImpl* impl = nullptr;
    btBroadphaseProxy* self = nullptr;
    bool process(const btBroadphaseProxy* found) override {
      auto* other = const_cast<btBroadphaseProxy*>(found);
      // Returning true goes on to the next candidate, here and below. Objects that are still muted
      // are refused by the filter, since their mask is empty.
      if (other == self || !impl->groupFilter.needBroadphaseCollision(self, other)) return true;
      // The pair the broadphase would have kept while the box stood inside its padding.
      impl->broadphase->getOverlappingPairCache()->addOverlappingPair(self, other);
      auto* a = static_cast<btCollisionObject*>(self->m_clientObject);
      auto* b = static_cast<btCollisionObject*>(other->m_clientObject);
      if (!TriggerPairMeets(a, b)) return true;
      // The shared touch list serves as scratch space: entries from n on belong to this candidate,
      // become remembered pairs, and are cut off again, leaving earlier entries as they were.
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

}  // namespace zen::internal
