// The PhysicsWorld subsystem and the Bullet world behind it: making and rebuilding that world (at
// scene unload, keeping the survivors), its settings and its counts.
#include "platform/physics/physics_world.h"

#include <algorithm>

#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/internal/zen_dynamics_world.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace zen {
namespace internal {

namespace {
constexpr int kPoolSize = 16384;  // the default 4096 overflows into the heap above ~200 ragdolls
}  // namespace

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
  pairCache.reset();
  dispatcher.reset();
  config.reset();

  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
  config = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher = std::make_unique<ZenDispatcher>(config.get(), this);
  dispatcher->setNearCallback(&PhysicsImpl::NearCallback);
  pairCache = std::make_unique<ZenPairCache>();
  broadphase = std::make_unique<btDbvtBroadphase>(pairCache.get());
  groupFilter.noSelf = &groupNoSelf;
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&groupFilter);
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<ZenDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(gravity);
  world->setForceUpdateAllAabbs(false);  // static objects update their box only when moved
  world->getSolverInfo().m_numIterations = solverIterations;
  // Pairs and each island's contacts are handled in the order of the bodies' ids, not in the order
  // the broadphase found them: a battle then depends only on its bodies, never on the broadphase's
  // history, so the broadphase and its boxes can be changed without changing any battle.
  world->getDispatchInfo().m_deterministicOverlappingPairs = true;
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
void PhysicsWorld::ResolveStructure() {
  impl_->CheckColliderTransforms();
  impl_->Resolve();
}
void PhysicsWorld::DropPairsOf(const std::vector<Rigidbody*>& leaving) { impl_->DropPairsOf(leaving); }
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
int PhysicsWorld::objectCount() const { return impl_->world->getNumCollisionObjects(); }
int PhysicsWorld::activeObjectCount() const {
  // What Bullet's box update visits each step: every object that is awake (kinematic included).
  int n = 0;
  const btCollisionObjectArray& objects = impl_->world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) n += objects[i]->isActive() ? 1 : 0;
  return n;
}
int PhysicsWorld::constraintCount() const { return impl_->world->getNumConstraints(); }
int PhysicsWorld::lostBodyCount() const {
  // Bullet takes a body whose box overflows out of the simulation this way (muted triggers are
  // parked so too, but they are no bodies).
  int n = 0;
  const btCollisionObjectArray& objects = impl_->world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    n += btRigidBody::upcast(objects[i]) && objects[i]->getActivationState() == DISABLE_SIMULATION &&
                 !static_cast<const internal::BodySlot*>(objects[i]->getUserPointer())->shapelessParked
             ? 1
             : 0;
  return n;
}

}  // namespace zen
