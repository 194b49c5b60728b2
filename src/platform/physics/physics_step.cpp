// One simulation step: bringing the game's changes into Bullet, stepping it (the islands are solved
// by ZenDynamicsWorld), then writing the bodies back onto their transforms.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <chrono>

#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/internal/physics_shared.h"
#include "platform/physics/physics.h"

namespace zen::internal {

namespace {
// The number of parents above a transform: 0 for a root, 2 for a grandchild.
int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}
}  // namespace

// The order matters. Structural changes are settled first, then listening triggers, then poses,
// and drives last, when the constraints they set are in place.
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
    // The broadphase keeps an object's group and mask from when it was added, so a new layer or
    // matrix takes effect only by adding it again.
    if (matrixChanged || r.gameObject().layer() != b.layer) ReAddBody(b);
    uint32_t v = t.changeVersion();
    if (v != b.version) {
      // The game moved the object: a kinematic body travels there during the step, others teleport.
      b.version = v;
      btTransform pose = ToBt(t.position(), t.rotation()) * b.com;
      if (r.isKinematic_) {
        // Only the target is set. Clearing moved keeps PostStep from writing back a pose that came
        // from the transform itself.
        b.motion.target = pose;
        b.moved = false;
      } else {
        b.body->setCenterOfMassTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        b.body->activate(true);
      }
    }
    // Kept from before the solver runs, as the impact velocity for collision messages.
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
      // A muted trigger must go back in with an empty mask, or adding it again would make it
      // listen. Adding may also disturb the activation state, which is why it is set again below.
      world->addCollisionObject(o, 1 << layer, s.muted ? 0 : MaskOf(layer));
      if (!s.body) o->setActivationState(ISLAND_SLEEPING);
      if (s.muted) o->forceActivationState(DISABLE_SIMULATION);
    }
    if (s.body) {
      // A trigger on a kinematic body is placed at the body's target, since the body's own pose
      // still lags behind it.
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
  // The near callback fills this list during the step and GatherPairs reads it after, so it has to
  // start empty.
  triggerTouches.clear();
  // With no substeps allowed, Bullet takes dt as one step of that length instead of splitting or
  // saving up time.
  world->stepSimulation(dt, 0, dt);
  lastBulletSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Pulls the second body of a joint back when the anchors have drifted too far apart. Joints are
// handled in list order on live poses, so a later joint sees what an earlier one moved.
void PhysicsImpl::ProjectJoints() {
  for (auto& j : joints) {
    const float limit = j->joint->projectionDistance_;
    // A negative distance turns projection off. A kinematic second body is left alone, since it
    // follows its target.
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
    // Closes the gap only down to the limit: with anchors 0.5 apart and a limit of 0.1 the factor
    // is 0.8, the body moves 0.4, and 0.1 remains. The length is above a limit of at least zero
    // here, so the division is sound.
    moved.setOrigin(moved.getOrigin() + error * (1 - limit / length));
    B.setCenterOfMassTransform(moved);
    B.setInterpolationWorldTransform(moved);
    // The body takes the speed of the first one at the anchor; keeping its old speed could pull
    // the joint open again.
    B.setLinearVelocity(A.getVelocityInLocalPoint(pa - A.getCenterOfMassPosition()));
    B.activate(true);
  }
}

void PhysicsImpl::SortWriteOrderByDepth() {
  // A stable counting sort into kept buffers: std::stable_sort takes a heap buffer on every call,
  // and re-parenting in play (a dropped weapon holder) asks for this order again.
  int deepest = 0;
  for (BodySlot* b : writeOrder) deepest = std::max(deepest, b->depth);
  // Counts are stored one place up, so the running sum turns each entry into the first index of
  // its depth. Depths 1, 0, 1 give counts 0, 1, 2 and starts 0, 1, 3: the root lands at 0, the
  // others at 1 and 2 in their old order.
  depthStarts.assign(size_t(deepest) + 2, 0);
  for (BodySlot* b : writeOrder) ++depthStarts[size_t(b->depth) + 1];
  for (size_t d = 1; d < depthStarts.size(); ++d) depthStarts[d] += depthStarts[d - 1];
  orderScratch.resize(writeOrder.size());
  for (BodySlot* b : writeOrder) orderScratch[depthStarts[size_t(b->depth)]++] = b;
  writeOrder.swap(orderScratch);
}

void PhysicsImpl::PostStep() {
  // Bodies switched to dynamic during the step get their pairs now that the pair cache is no
  // longer being walked.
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
        // The target is the pose of the centre of mass, so its offset is taken off to get the
        // object's pose.
        btTransform p = b->motion.target * b->com.inverse();
        t.SetPositionAndRotation(FromBt(p.getOrigin()), FromBt(p.getRotation()));
        // Recording the version marks this write as our own; otherwise the next PreStep would take
        // it for a move by the game.
        b->version = t.changeVersion();
        b->moved = false;
      }
      continue;
    }
    // A sleeping body is skipped unless its transform has changed since, in which case it is put
    // back where the body stands.
    if (b->body->isActive() || t.changeVersion() != b->version) {
      btTransform p = b->ObjectPose();
      t.SetPositionAndRotation(FromBt(p.getOrigin()), FromBt(p.getRotation()));
      b->version = t.changeVersion();
    }
  }
  for (auto& j : joints) {
    // Bullet disables a constraint that exceeds its breaking impulse. The value passed on is the
    // smaller of the joint's two limits, not a measured force.
    if (j->constraint && !j->constraint->isEnabled()) {
      brokenJoints.emplace_back(j->joint, std::min(j->joint->breakForce(), j->joint->breakTorque()));
      // The world holds a plain pointer to the constraint, so it is taken out before being freed.
      world->removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->a = j->b = nullptr;
    }
  }
  GatherPairs();
}

}  // namespace zen::internal
