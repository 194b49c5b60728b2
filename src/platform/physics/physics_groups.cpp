// Collision groups (members that do not collide with each other) and kinematic bodies that turn
// dynamic when something strikes them fast enough.
#include <vector>

#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/internal/physics_shared.h"

namespace zen::internal {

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

}  // namespace zen::internal
