// Contacts: the near callback that tests each broadphase pair, the pairs in touch after a step
// compared with the step before, and the enter, stay and exit messages delivered from them.
#include <algorithm>

#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/internal/physics_shared.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace zen::internal {

namespace {
// The algorithm lives in memory the dispatcher handed out, so it is destroyed by hand and the
// block given back, not deleted. The pointer is cleared because the pair stays in the cache: a
// later pass sees null and can make a fresh algorithm. Freeing it also ends the contacts it held.
void FreeAlgorithm(btBroadphasePair& pair, btCollisionDispatcher& d) {
  if (!pair.m_algorithm) return;
  pair.m_algorithm->~btCollisionAlgorithm();
  d.freeCollisionAlgorithm(pair.m_algorithm);
  pair.m_algorithm = nullptr;
}
}  // namespace

// Called for each cached pair while Bullet dispatches collisions. Passive pairs end at once,
// trigger pairs go to the exact overlap test where their shapes allow it, and the rest get real
// contacts, after which a hard enough hit may turn a kinematic body dynamic.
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
    // True means the pair was dealt with, overlapping or not; any touch is already in
    // triggerTouches. False means a shape has a part that is not convex, and the pair goes on to
    // the contact test below, where GatherPairs finds it by its manifold.
    if (static_cast<ZenDispatcher&>(d).impl->TouchTrigger(o0, o1)) {
      FreeAlgorithm(pair, d);
      return;
    }
  }
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
  constexpr int kKinematic = btCollisionObject::CF_KINEMATIC_OBJECT;
  constexpr int kPassive = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // The XOR leaves the kinematic bit set when exactly one side has it. Static objects and triggers
  // are then ruled out, so the other side is a simulated one.
  if (((f0 ^ f1) & kKinematic) == 0 || ((f0 | f1) & kPassive)) return;  // one kinematic, one dynamic body
  btCollisionObject* kin = (f0 & kKinematic) ? o0 : o1;
  btCollisionObject* dyn = kin == o0 ? o1 : o0;
  if (kin->getUserIndex() != kBodyObject || !pair.m_algorithm) return;
  auto* slot = static_cast<BodySlot*>(kin->getUserPointer());
  // A negative speed turns waking off. The second half of the test below also stops a body that an
  // earlier pair of this pass has already switched.
  float speed = slot->rb->impactWakeSpeed_;
  if (speed < 0 || !slot->rb->isKinematic_) return;
  int g = kin->getUserIndex2();
  // Members of the same positive group do not wake each other.
  if (g > 0 && dyn->getUserIndex2() == g) return;
  auto* kb = static_cast<btRigidBody*>(kin);
  auto* db = btRigidBody::upcast(dyn);
  // Squares are compared to spare a root. With a wake speed of 3 the limit is 9: a relative
  // velocity of (2, 2, 0) gives 8 and is ignored, (3, 1, 0) gives 10 and passes.
  if (!db || (db->getLinearVelocity() - kb->getLinearVelocity()).length2() < speed * speed) return;
  if (dyn->getUserIndex() == kBodyObject && !static_cast<BodySlot*>(dyn->getUserPointer())->rb->wakesOthers_)
    return;
  PhysicsImpl& impl = *static_cast<ZenDispatcher&>(d).impl;
  impl.manifoldScratch.resize(0);
  pair.m_algorithm->getAllContactManifolds(impl.manifoldScratch);
  // A manifold can exist without points while two shapes are merely near, so one with a real
  // contact is needed. The first is enough, since waking handles the whole body and its group.
  for (int i = 0; i < impl.manifoldScratch.size(); ++i)
    if (impl.manifoldScratch[i]->getNumContacts() > 0) {
      impl.WakeOnImpact(*slot);
      return;
    }
}

// A collider with an object of its own answers with that, one that is part of a body with the
// body's object. The result is null when it has neither.
btCollisionObject* PhysicsImpl::ObjectOf(ColliderSlot& s) const {
  if (s.object) return s.object.get();
  return s.body ? s.body->body.get() : nullptr;
}

// Turns what Bullet reports back into a collider. For a compound body the child index is used
// directly as an index into solids, so the two must keep the same order.
ColliderSlot* PhysicsImpl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderSlot*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  auto* b = static_cast<BodySlot*>(o->getUserPointer());
  if (b->solids.empty()) return nullptr;
  if (!b->compound) return b->solids[0];
  // An index outside the list, such as the -1 given for a shape that is not a compound, falls back
  // to the first solid.
  if (childIndex < 0 || size_t(childIndex) >= b->solids.size()) return b->solids[0];
  return b->solids[size_t(childIndex)];
}

// Orders by the smaller id, then the larger, then solid before trigger. GatherPairs walks two
// lists sorted this way side by side, so both must use this same order.
bool PhysicsImpl::PairLess(const Pair& x, const Pair& y) {
  if (x.a != y.a) return x.a < y.a;
  if (x.b != y.b) return x.b < y.b;
  return x.trigger < y.trigger;
}

// The manifold is left out on purpose: its index can differ from step to step while the same two
// colliders stay in touch.
bool PhysicsImpl::PairSame(const Pair& x, const Pair& y) {
  return x.a == y.a && x.b == y.b && x.trigger == y.trigger;
}

bool PhysicsImpl::TouchPair(const TriggerTouch& t, Pair& p) const {
  ColliderSlot* c0 = ColliderOf(t.a, t.childA);
  ColliderSlot* c1 = ColliderOf(t.b, t.childB);
  if (!c0 || !c1 || c0 == c1) return false;
  p.trigger = true;
  // No manifold stands behind an exact trigger test, so events from this pair carry no contact
  // points.
  p.manifold = -1;
  uint64_t id0 = c0->collider->instanceId(), id1 = c1->collider->instanceId();
  // The smaller id goes first, whichever way round Bullet named the objects: ids 7 and 3 give a =
  // 3 and b = 7 in either case. Without this the same pair could look new when its sides swap.
  if (id0 < id1) {
    p.a = id0, p.b = id1, p.ca = c0, p.cb = c1;
  } else {
    p.a = id1, p.b = id0, p.ca = c1, p.cb = c0;
  }
  return true;
}

// Runs at the end of PostStep. It collects this step's pairs from manifolds and trigger touches,
// sorts out duplicates, and turns the difference from the last step into events for Deliver.
void PhysicsImpl::GatherPairs() {
  nextPairs.clear();
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    // The first point's child indices name the colliders for the whole manifold.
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
  // Equal pairs are ordered by manifold index, so the duplicate that unique keeps is the one with
  // the lowest index. Only that manifold's points reach the enter message.
  std::sort(nextPairs.begin(), nextPairs.end(), [&](const Pair& x, const Pair& y) {
    if (!same(x, y)) return less(x, y);
    return x.manifold < y.manifold;
  });
  nextPairs.erase(std::unique(nextPairs.begin(), nextPairs.end(), same), nextPairs.end());

  // Diff with the previous step: new pairs enter, missing ones exit.
  events.clear();
  contactBuffer.clear();
  // A dynamic body reports the velocity saved in PreStep, because the solver has already changed
  // the current one in answering the hit. A collider with no body in the world counts as standing
  // still.
  auto velocityOf = [](ColliderSlot* c) {
    return c->body && c->body->inWorld ? FromBt(c->body->rb->isKinematic_ ? c->body->body->getLinearVelocity()
                                                                          : c->body->velocityBefore)
                                       : Vec3{};
  };
  // Exits ask for no contacts: their manifold index belongs to an earlier step and may now name
  // another manifold or none.
  auto push = [&](Event::Kind k, const Pair& p, bool withContacts) {
    Event e{k, p.ca->collider, p.cb->collider, velocityOf(p.ca), velocityOf(p.cb), int(contactBuffer.size()),
            0};
    if (withContacts && p.manifold >= 0) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(p.manifold);
      // Sides were ordered by id, not by Bullet's body order, so a may be either body. Points and
      // normals are chosen to match.
      bool aIsBody0 = ColliderOf(m->getBody0(), m->getContactPoint(0).m_index0) == p.ca;
      for (int i = 0; i < m->getNumContacts(); ++i) {
        const btManifoldPoint& mp = m->getContactPoint(i);
        ContactPoint cp;
        cp.point = FromBt(aIsBody0 ? mp.getPositionWorldOnA() : mp.getPositionWorldOnB());
        // Bullet's normal points from body 1 towards body 0. Negating it when a is body 1 makes
        // the stored normal point towards a in both cases.
        cp.normal = FromBt(aIsBody0 ? mp.m_normalWorldOnB : -mp.m_normalWorldOnB);
        cp.separation = mp.getDistance();
        contactBuffer.push_back(cp);
      }
      e.contactCount = m->getNumContacts();
    }
    events.push_back(std::move(e));
  };
  size_t i = 0, k = 0;
  // A merge of two sorted lists. With old pairs 1-2 and 1-3 and new pairs 1-3 and 2-4, 1-2 exits,
  // 1-3 advances both sides, and 2-4 enters.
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
  // A handler that leads back here returns at once, so the list being walked is not delivered
  // twice or cleared halfway.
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
      // Both sides need both colliders, so once one is gone the other side is skipped as well.
      if (!self || !other) break;
      // The message goes to the collider's own object and, if its body sits on another object, to
      // that one too.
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
        // The name table is indexed by kind, so its order must match Event::Kind, with the trigger
        // kinds first for the test below.
        const char* name = kNames[ev.kind];
        if (ev.kind <= Event::TriggerExit) {
          target->SendMessage<Collider>(name, *other);
          continue;
        }
        // One object is refilled for every delivery; a handler that keeps a reference to it will
        // see later collisions in it.
        Collision& c = scratch;
        c.collider = other;
        c.rigidbody = other->attachedRigidbody();
        c.gameObject = &other->gameObject();
        c.transform = c.rigidbody ? &c.rigidbody->transform() : &other->transform();
        // The other side's velocity minus this side's: if this one moves at 2 along x and the
        // other at -3, the result is -5.
        c.relativeVelocity = side == 0 ? ev.velocityB - ev.velocityA : ev.velocityA - ev.velocityB;
        c.contacts.clear();
        for (int q = 0; q < ev.contactCount; ++q) {
          ContactPoint cp = contactBuffer[size_t(ev.contactStart + q)];
          // Stored normals point towards a; flipped here, they point towards the receiver for b as
          // well.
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
    // The joint is looked up again, because the handler may have destroyed it already.
    if ((j = brokenJoints[n].first.get())) Destroy(j);
  }
  brokenJoints.clear();
  delivering = false;
}

}  // namespace zen::internal
