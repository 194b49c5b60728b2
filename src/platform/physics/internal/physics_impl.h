// Internals of the physics module shared by its .cpp files: Bullet objects behind the components.
// Never included by game code.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/internal/zen_dynamics_world.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {
class Joint;
class PhysicsWorld;
}  // namespace zen

namespace zen::internal {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

/// What a btCollisionObject's user index says its user pointer is.
enum ObjectKind { kBodyObject = 1, kColliderObject = 2 };
/// Our collision flag on a kinematic body that makes contacts with other kinematic bodies.
constexpr int kKinematicContactsFlag = 1 << 20;

struct BodySlot;

/// A registered collider: either a child of its body's shape or its own collision object
/// (static colliders and triggers).
struct ColliderSlot {
  Collider* collider = nullptr;
  // Held so that contact messages, which take refs to both, allocate nothing in steady state.
  Ref<Collider> self;
  Ref<GameObject> object_;
  BodySlot* body = nullptr;
  std::unique_ptr<btCollisionObject> object;  // static collider or trigger
  std::unique_ptr<btCollisionShape> shape;
  btTransform local = btTransform::getIdentity();  // pose in the body's centre-of-mass frame
  uint32_t version = 0;                            // transform version when a static object was last placed
  uint32_t checkedVersion = 0;                     // hierarchy version when scale and owner were last checked
  Vec3 scale{1, 1, 1};                             // lossy scale the shape was built with
  int ownerDepth = 0;  // levels from the collider's object up to its body's object
  int layer = -1;
  float volume = 0;
  bool dirty = true;        // owner and shape must be resolved again
  bool ownerCheck = false;  // a body came to an object above it: its owner may have changed
  bool trigger = false;     // as built
  bool muted = false;       // a trigger whose condition to listen does not hold: out of the tests
};

/// Motion state of a kinematic body: Bullet reads the target each step and derives a velocity.
struct KinematicMotion : btMotionState {
  btTransform target = btTransform::getIdentity();
  void getWorldTransform(btTransform& t) const override { t = target; }
  void setWorldTransform(const btTransform&) override {}
};

/// A registered rigid body.
struct BodySlot {
  Rigidbody* rb = nullptr;
  Ref<GameObject> object_;  // see ColliderSlot
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  KinematicMotion motion;
  std::vector<ColliderSlot*> solids;             // children of the shape, in child order
  std::vector<ColliderSlot*> triggers;           // trigger colliders that follow the body
  btTransform com = btTransform::getIdentity();  // centre of mass in the object's frame
  btVector3 velocityBefore{0, 0, 0};
  uint32_t version = 0;
  int layer = -1;
  int depth = 0;
  uint32_t depthVersion = ~0u;  // hierarchy version when depth was taken
  bool inWorld = false;
  bool shapeDirty = true;
  bool rebuiltNow = false;       // rebuilt in the current Resolve
  bool moved = false;            // MovePosition / MoveRotation of a kinematic body waits for the step
  bool shapelessParked = false;  // kinematic without a solid shape: out of Bullet's box updates

  /// Settings of the component onto the Bullet body (mass, damping, gravity, factors).
  void ApplySettings(const btVector3& gravity);
  /// World pose of the body's object.
  btTransform ObjectPose() const { return body->getWorldTransform() * com.inverse(); }
};

/// A registered joint.
struct JointSlot {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodySlot* a = nullptr;
  BodySlot* b = nullptr;
  bool dirty = true;
  bool driveDirty = true;
};

/// Everything the PhysicsWorld subsystem owns.
struct PhysicsImpl;

/// The dispatcher, knowing its physics world for the near callback.
struct ZenDispatcher : btCollisionDispatcher {
  ZenDispatcher(btCollisionConfiguration* c, PhysicsImpl* i) : btCollisionDispatcher(c), impl(i) {}
  PhysicsImpl* impl;
};

/// The pair cache. Bullet walks every pair in it twice for each object that leaves the world; an
/// object whose collision mask is 0 has no pairs (the filter below offers it none, and its pairs
/// went when its mask was cleared: muted triggers, shapeless bodies, those of DropPairsOf), so its
/// walks are skipped.
struct ZenPairCache : btHashedOverlappingPairCache {
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    if (proxy->m_collisionFilterMask != 0)
      btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
  }
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    if (proxy->m_collisionFilterMask != 0)
      btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
  }
};

/// Broadphase filter: the layer masks, then collision groups whose self-collision is off.
struct GroupFilter : btOverlapFilterCallback {
  const std::vector<uint8_t>* noSelf = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct PhysicsImpl {
  explicit PhysicsImpl(PhysicsWorld& owner);
  ~PhysicsImpl();

  // Registration, called by the components.
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void MarkColliderDirty(Collider* c);
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);
  void MarkJointDirty(Joint* j, bool geometry);
  /// Re-adds a body with its current group and mask (kinematic switch, layer change).
  void ReAddBody(BodySlot& b);
  /// Looks again for the broadphase pairs of a body that has just become simulated: the pairs two
  /// unsimulated solids were refused are not offered again until one of them moves.
  void FindPairsOf(BodySlot& b);
  void IgnorePair(Collider& a, Collider& b, bool ignore);
  /// Collision groups: membership follows the bodies' settings; switching drops or restores the
  /// broadphase pairs between members at once (no body is rebuilt).
  void SetBodyGroup(BodySlot& b, int group);
  void SetGroupSelfCollision(int group, bool collide);
  bool GroupSelfCollision(int group) const;
  /// A fast dynamic body touched a kinematic body that wakes on impact: it and its group turn
  /// dynamic in place, inside the collision pass, before the solver runs.
  void WakeOnImpact(BodySlot& b);
  void SwitchToDynamicInStep(BodySlot& b);
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
  /// Scale changes and re-parenting noticed from transform versions.
  void CheckColliderTransforms();

  void Resolve();
  void PreStep();
  void StepBullet(float dt);
  void PostStep();
  /// Orders writeOrder by body depth, parents first, keeping the order within a depth.
  void SortWriteOrderByDepth();
  /// Moves connected bodies back within their joints' projection distance.
  void ProjectJoints();
  void Deliver(bool sendStay);
  void ResolveCollider(ColliderSlot& s, BodySlot* owner);
  /// Makes every Bullet object's ignore list again: a body's triggers ignore the body and each
  /// other, ignored pairs ignore each other (see Resolve).
  void IgnoreAgain();
  void RebuildBody(BodySlot& b);
  void BuildJoint(JointSlot& j);
  void ApplyDrive(JointSlot& j);
  void DropConstraint(JointSlot& j);
  void GatherPairs();
  /// Drops every body and pair and builds a fresh Bullet world (keeps registered survivors).
  void Rebuild();

  btCollisionObject* ObjectOf(ColliderSlot& s) const;
  ColliderSlot* ColliderOf(const btCollisionObject* o, int childIndex) const;
  int MaskOf(int layer) const;

  PhysicsWorld& owner;
  btVector3 gravity{0, -9.81f, 0};
  int solverIterations = 10;
  int jointsBuilt = 0;  // joints built for the first time so far (their order in the solver)
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<ZenDispatcher> dispatcher;
  std::unique_ptr<ZenPairCache> pairCache;  // outlives the broadphase that uses it
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<ZenDynamicsWorld> world;
  btEmptyShape emptyShape;

  std::vector<std::unique_ptr<BodySlot>> bodies;  // registration order
  std::vector<std::unique_ptr<ColliderSlot>> colliders;
  std::vector<std::unique_ptr<JointSlot>> joints;
  std::vector<std::unique_ptr<JointSlot>> freeJoints;        // removed slots, reused by AddJoint
  std::vector<std::unique_ptr<BodySlot>> freeBodies;         // removed slots, reused by AddBody
  std::vector<std::unique_ptr<ColliderSlot>> freeColliders;  // removed slots, reused by AddCollider
  std::vector<BodySlot*> writeOrder;                         // parents before children
  std::vector<BodySlot*> orderScratch;                       // buffers of SortWriteOrderByDepth
  std::vector<size_t> depthStarts;
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> ignoredPairs;
  GroupFilter groupFilter;
  std::vector<uint8_t> groupNoSelf;  // by group id: 1 when its members do not collide with each other
  std::unordered_map<int, std::vector<BodySlot*>> groupMembers;  // registration order
  btManifoldArray manifoldScratch;
  int impactWakes = 0;
  std::vector<BodySlot*> wokenInStep;  // their pairs are looked for after the step
  /// Trigger overlaps found by the collision pass of the step (a trigger needs no contact points).
  struct TriggerTouch {
    const btCollisionObject* a;
    const btCollisionObject* b;
    int childA, childB;
  };
  std::vector<TriggerTouch> triggerTouches;
  /// Adds the overlaps of a trigger pair to triggerTouches; false when its shapes need the
  /// general contact pass (a concave mesh).
  bool TouchTrigger(const btCollisionObject* a, const btCollisionObject* b);
  bool structureDirty = true;
  bool ownersDirty = true;                 // every collider's owner is looked up again (the first resolve)
  std::vector<Collider*> colliderScratch;  // kept for its capacity
  uint32_t matrixVersion = 0;
  double lastBulletSeconds = 0;

  struct Pair {
    uint64_t a = 0, b = 0;  // instance ids, a < b
    ColliderSlot* ca = nullptr;
    ColliderSlot* cb = nullptr;
    bool trigger = false;
    int manifold = -1;
  };
  std::vector<Pair> pairs, nextPairs;
  static bool PairLess(const Pair& x, const Pair& y);
  static bool PairSame(const Pair& x, const Pair& y);
  /// The collider pair of a trigger touch; false when one side is no registered collider.
  bool TouchPair(const TriggerTouch& t, Pair& p) const;
  /// Asks the conditional triggers whether they listen in the coming step: a trigger that stops
  /// leaves the tests and drops its touches unreported; one that starts takes what it overlaps
  /// now as touched before.
  void UpdateListening();
  /// Queries see triggers that are not listening too: their boxes, left alone meanwhile, are
  /// brought to where they are.
  void RefreshMutedBoxes();
  /// See PhysicsWorld::DropPairsOf.
  void DropPairsOf(const std::vector<Rigidbody*>& leaving);
  /// Removes from the pair cache, in one pass, every pair with an object whose mask is 0.
  void DropMaskedPairs();
  /// Records the trigger pairs of `s` that overlap at their current poses as already touching.
  void TakeCurrentTouches(ColliderSlot& s);
  std::vector<ColliderSlot*> unmutedNow;
  std::vector<ColliderSlot*> conditional;  // colliders with a condition to listen, or muted
  bool conditionalDirty = true;
  std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> dropScratch;

  struct Event {
    enum Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit } kind;
    Ref<Collider> a, b;
    Vec3 velocityA, velocityB;
    int contactStart = 0, contactCount = 0;
  };
  std::vector<Event> events;
  std::vector<std::pair<Ref<Joint>, float>> brokenJoints;
  std::vector<ContactPoint> contactBuffer;  // normals point from b to a
  Collision scratch;
  bool delivering = false;
};

}  // namespace zen::internal
