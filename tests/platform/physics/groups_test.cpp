// Collision groups, kinematic bodies woken by impacts, and colliders whose scale or parent changes.
#include "platform/physics/physics_fixture.h"

namespace zen::test {
namespace {

// Checks that changes made to live physics objects take hold in the simulation: switching a
// group's self-collision, hitting a kinematic body hard enough to free it, and rescaling or
// reparenting a collider. The tests share one pattern: build overlapping or facing shapes, run a
// step so the physics side exists, change a setting, step again, then read the result. Contacts
// are read from a ContactLog, surfaces by a downward raycast. Steps() advances only the fixture's
// world, so tests that make their own World drive it with Frame().
class GroupTest : public PhysicsTest {
 protected:
  /// A floating box (no gravity) with a contact log, in `group`.
  GameObject* Floating(const std::string& name, const Vec3& p, int group) {
    GameObject* g = Box(name, p, {1, 1, 1});
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetCollisionGroup(group);
    g->AddComponent<ContactLog>();
    return g;
  }
  static ContactLog& Log(GameObject* g) { return *g->GetComponent<ContactLog>(); }
};

TEST_F(GroupTest, SelfCollisionSwitchDropsAndRestoresContactsAtOnce) {
  int group = Physics::NewCollisionGroup(), other = Physics::NewCollisionGroup();
  EXPECT_NE(group, other);
  GameObject* a = Floating("A", {0, 5, 0}, group);
  GameObject* b = Floating("B", {0.5f, 5, 0}, group);  // overlaps A
  Floating("C", {-0.5f, 5, 0.6f}, other);              // overlaps A, another group
  Steps(1);
  // Counts are totals since the log was added, so later checks compare against this first Enter.
  EXPECT_EQ(Log(a).Count("CollisionEnter:B"), 1) << "groups collide with themselves by default";
  EXPECT_EQ(Log(a).Count("CollisionEnter:C"), 1);

  Physics::SetGroupSelfCollision(group, false);
  EXPECT_FALSE(Physics::GetGroupSelfCollision(group));
  Steps(1);
  EXPECT_EQ(Log(a).Count("CollisionExit:B"), 1) << "the existing contact ends in the next step";
  EXPECT_EQ(Log(a).Count("CollisionExit:C"), 0) << "other groups are not affected";

  // Held overlapping: no contact may push them apart or come back while switched off.
  for (int i = 0; i < 10; ++i) {
    // Both boxes are put back each pass so that they surely overlap. If they drifted apart, the
    // lack of a new Enter would prove nothing.
    a->GetComponent<Rigidbody>()->SetPosition({0, 5, 0});
    b->GetComponent<Rigidbody>()->SetPosition({0.5f, 5, 0});
    Steps(1);
  }
  EXPECT_EQ(Log(a).Count("CollisionEnter:B"), 1);
  EXPECT_EQ(Log(b).Count("CollisionEnter:A"), 1);

  // On again while the boxes still overlap and stand still: the pair is back in the same step.
  Physics::SetGroupSelfCollision(group, true);
  Steps(1);
  // Two means the Enter of the first step plus one new Enter after switching on.
  EXPECT_EQ(Log(a).Count("CollisionEnter:B"), 2);
}

TEST_F(GroupTest, ThousandSwitchesLeaveTheLastSettingInForce) {
  int group = Physics::NewCollisionGroup();
  GameObject* a = Floating("A", {0, 5, 0}, group);
  GameObject* b = Floating("B", {0.5f, 5, 0}, group);
  Steps(1);
  PhysicsWorld& pw = world.GetOrAddSubsystem<PhysicsWorld>();
  // The last i is 999, which is odd, so the group ends on; the next loop ends at 1000, which is
  // even, so it ends off. No step runs in between, so only the final setting may show.
  for (int i = 0; i < 1000; ++i) pw.SetGroupSelfCollision(group, i % 2 == 1);  // ends switched on
  for (int i = 0; i < 1001; ++i) pw.SetGroupSelfCollision(group, i % 2 == 1);  // ends switched off
  // Taken after the first step, so any push from that step's contact is not counted as movement.
  Vec3 pa = a->transform().position(), pb = b->transform().position();
  Steps(5);
  EXPECT_EQ(Log(a).Count("CollisionExit:B"), 1);
  EXPECT_LT(Distance(a->transform().position(), pa), 1e-4f) << "nothing pushes them apart";
  EXPECT_LT(Distance(b->transform().position(), pb), 1e-4f);
  // The switching must neither lose nor duplicate a body.
  EXPECT_EQ(pw.bodyCount(), 2);
}

TEST_F(GroupTest, GroupSetAfterTheBodyIsSimulatedTakesEffect) {
  int group = Physics::NewCollisionGroup();
  Physics::SetGroupSelfCollision(group, false);
  GameObject* a = Floating("A", {0, 5, 0}, 0);
  GameObject* b = Floating("B", {0.5f, 5, 0}, 0);
  Steps(1);
  EXPECT_EQ(Log(a).Count("CollisionEnter:B"), 1);
  // Both boxes have to move: the self-collision switch covers pairs within one group, so a single
  // moved box would still collide with the other.
  a->GetComponent<Rigidbody>()->SetCollisionGroup(group);
  b->GetComponent<Rigidbody>()->SetCollisionGroup(group);
  Steps(1);
  EXPECT_EQ(Log(a).Count("CollisionExit:B"), 1);
}

// --- Waking kinematic bodies on impact -----------------------------------------------------------

class ImpactTest : public PhysicsTest {
 protected:
  // A negative wakeSpeed turns impact waking off. Gravity is off so that a woken body moves only
  // through the hit.
  Rigidbody* Target(const std::string& name, const Vec3& p, bool kinematic, float wakeSpeed, int group = 0) {
    GameObject* g = Box(name, p, {1, 1, 1});
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetKinematic(kinematic);
    rb->SetImpactWakeSpeed(wakeSpeed);
    rb->SetCollisionGroup(group);
    return rb;
  }
  // The ball flies along +z. Fired from z = -1.5 at a unit box at z = 0, its front has 0.75 m to
  // cover, about 4 steps at 10 m/s.
  Rigidbody* Shot(const Vec3& p, float speed) {
    GameObject* g = Ball("Ball", p, 0.25f, 1);
    auto* rb = g->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({0, 0, speed});
    return rb;
  }
};

TEST_F(ImpactTest, FastHitWakesTheBodyWithinTheStepAndKeepsMomentum) {
  // Reference: the same hit on a dynamic box.
  Rigidbody* reference = Target("Reference", {5, 5, 0}, false, -1);
  Rigidbody* refBall = Shot({5, 5, -1.5f}, 10);
  Rigidbody* target = Target("Target", {0, 5, 0}, true, 2);
  Rigidbody* ball = Shot({0, 5, -1.5f}, 10);
  int steps = 0;
  // Stops right after the step that wakes the target, so the velocities below show what that one
  // step did. The limit of 30 ends the loop if it never wakes.
  while (target->isKinematic() && steps < 30) {
    Steps(1);
    ++steps;
  }
  ASSERT_FALSE(target->isKinematic());
  EXPECT_EQ(world.GetOrAddSubsystem<PhysicsWorld>().impactWakeCount(), 1);
  // Solved as two masses in the very step of the touch: as much momentum as the dynamic reference.
  EXPECT_NEAR(target->velocity().z, reference->velocity().z, 0.5f);
  EXPECT_NEAR(ball->velocity().z, refBall->velocity().z, 0.5f);
  // Both bodies weigh 1 kg, so the sum of velocities is the total momentum: 1 kg at 10 m/s before
  // the hit.
  EXPECT_NEAR(target->velocity().z + ball->velocity().z, 10.f, 1.f);
  // A ball passing straight through would also give a sum of 10 (0 + 10); this rules that out.
  EXPECT_GT(target->velocity().z, 2.f);
}

TEST_F(ImpactTest, SlowTouchOrNoSettingLeavesTheBodyKinematic) {
  struct Case {
    const char* name;
    float speed, wakeSpeed;
    bool shotWakes;
  };
  // Each case changes one condition of a hit that would wake the body: speed 10, wake speed 2, a
  // shot that wakes others.
  for (Case c : {Case{"slow touch", 1, 2, true}, Case{"setting off", 10, -1, true},
                 Case{"a shot that wakes nobody", 10, 2, false}}) {
    World w;
    // The helpers create objects in the current world, so this comes before Target and Shot.
    w.MakeCurrent();
    Rigidbody* target = Target("Target", {0, 5, 0}, true, c.wakeSpeed);
    Shot({0, 5, -1.5f}, c.speed)->SetWakesOthers(c.shotWakes);
    // 80 frames are 1.6 s; even the 1 m/s ball needs only about 0.75 s to arrive, so the touch
    // does happen.
    for (int i = 0; i < 80; ++i) w.Frame(0.02f);
    EXPECT_TRUE(target->isKinematic()) << c.name;
    EXPECT_LT(Distance(target->position(), {0, 5, 0}), 1e-4f) << c.name;
  }
  // The last case's world is gone by now, so the fixture's world is made current again.
  world.MakeCurrent();
}

TEST_F(ImpactTest, TheWholeGroupWakesAndOthersStayKinematic) {
  int group = Physics::NewCollisionGroup();
  Rigidbody* hit = Target("Hit", {0, 5, 0}, true, 2, group);
  // Sits 2 m above Hit, out of the ball's path, so it can wake only through the group.
  Rigidbody* mate = Target("Mate", {0, 7, 0}, true, 2, group);
  Rigidbody* pinned = Target("Pinned", {0, 9, 0}, true, -1, group);  // no setting: stays kinematic
  Rigidbody* stranger = Target("Stranger", {3, 5, 0}, true, 2, Physics::NewCollisionGroup());
  Shot({0, 5, -1.5f}, 10);
  for (int i = 0; i < 30 && hit->isKinematic(); ++i) Steps(1);
  EXPECT_FALSE(hit->isKinematic());
  EXPECT_FALSE(mate->isKinematic());
  EXPECT_TRUE(pinned->isKinematic());
  EXPECT_TRUE(stranger->isKinematic());
}

// --- Colliders whose scale or parent changes -----------------------------------------------------

class ColliderChangeTest : public PhysicsTest {
 protected:
  /// Height of the first surface straight below (x, 20, z), or -1.
  static float SurfaceBelow(float x, float z) {
    RaycastHit hit;
    // The ray covers y = 20 down to y = -20. A miss gives -1, so the tests keep real surfaces
    // above 0 and read a negative result as empty.
    return Physics::Raycast({x, 20, z}, Vec3::Down(), hit, 40) ? hit.point.y : -1.f;
  }
};

TEST_F(ColliderChangeTest, ScaleChangeAloneResizesTheShape) {
  struct Case {
    const char* name;
    bool body;
    bool ofParent;
  };
  for (Case c : {Case{"static collider", false, false}, Case{"kinematic body", true, false},
                 Case{"parent of a static collider", false, true}, Case{"parent of a body", true, true}}) {
    World w;
    w.MakeCurrent();
    GameObject* parent = GameObject::Create("Parent");
    GameObject* g = Box("Box", {0, 0, 0}, {1, 1, 1});
    g->transform().SetParent(&parent->transform());
    if (c.body) g->AddComponent<Rigidbody>()->SetKinematic(true);
    // Builds the shape at its old scale first; otherwise the test would not show a resize.
    w.Frame(0.02f);
    EXPECT_NEAR(SurfaceBelow(0, 0), 0.5f, 1e-3f) << c.name;
    (c.ofParent ? parent : g)->transform().SetLocalScale({3, 3, 3});
    w.Frame(0.02f);
    EXPECT_NEAR(SurfaceBelow(0, 0), 1.5f, 1e-3f) << c.name;
    // x = 1.2 lies outside the original half width of 0.5 but inside the scaled 1.5.
    EXPECT_NEAR(SurfaceBelow(1.2f, 0), 1.5f, 1e-3f) << c.name << ": wider too";
  }
  world.MakeCurrent();
}

TEST_F(ColliderChangeTest, ReparentedColliderMovesWithItsNewBody) {
  GameObject* a = GameObject::Create("A");
  a->AddComponent<Rigidbody>()->SetKinematic(true);
  GameObject* b = GameObject::Create("B");
  b->transform().SetPosition({10, 0, 0});
  auto* rbB = b->AddComponent<Rigidbody>();
  rbB->SetKinematic(true);
  GameObject* part = Box("Part", {0, 0, 0}, {1, 1, 1});
  part->transform().SetParent(&a->transform());
  GameObject* loose = Box("Loose", {0, 0, 5}, {1, 1, 1});  // static until put under B
  Steps(1);
  ASSERT_EQ(part->GetComponent<Collider>()->attachedRigidbody(), a->GetComponent<Rigidbody>());

  part->transform().SetParent(&b->transform());
  loose->transform().SetParent(&b->transform());
  // Lets both colliders attach to B before B moves.
  Steps(1);
  EXPECT_EQ(part->GetComponent<Collider>()->attachedRigidbody(), rbB);
  EXPECT_EQ(loose->GetComponent<Collider>()->attachedRigidbody(), rbB);
  // Reparenting kept the world positions, so a shift of 3 in z takes Part from z = 0 to 3 and
  // Loose from 5 to 8.
  b->transform().SetPosition({10, 0, 3});  // moves both with B
  Steps(1);
  EXPECT_LT(SurfaceBelow(0, 0), 0.f) << "nothing left where A's part was";
  EXPECT_NEAR(SurfaceBelow(0, 3), 0.5f, 1e-3f);
  EXPECT_NEAR(SurfaceBelow(0, 8), 0.5f, 1e-3f);
  EXPECT_LT(SurfaceBelow(0, 5), 0.f);
}

}  // namespace
}  // namespace zen::test
