#include <vector>

#include "physics_fixture.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/configurable_joint.h"

namespace zen::test {
namespace {

class JointsTest : public PhysicsTest {
 protected:
  /// A 1 kg box hanging from the world at its top face by a ball joint.
  ConfigurableJoint* Hanging(const Vec3& at, GameObject** out = nullptr) {
    GameObject* g = Box("Limb", at, {0.2f, 1, 0.2f});
    g->AddComponent<Rigidbody>();
    auto* j = g->AddComponent<ConfigurableJoint>();
    j->SetAnchor({0, 0.5f, 0});
    j->SetXMotion(ConfigurableJointMotion::Locked);
    j->SetYMotion(ConfigurableJointMotion::Locked);
    j->SetZMotion(ConfigurableJointMotion::Locked);
    if (out) *out = g;
    return j;
  }
};

TEST_F(JointsTest, LockedLinearAxesHoldTheAnchor) {
  GameObject* g;
  Hanging({0, 5, 0}, &g);
  g->GetComponent<Rigidbody>()->AddForce({3, 0, 0}, ForceMode::VelocityChange);
  Steps(100);
  Vec3 top = g->transform().TransformPoint({0, 0.5f, 0});
  EXPECT_NEAR(Distance(top, {0, 5.5f, 0}), 0.f, 0.02f);
  EXPECT_GT(Angle(g->transform().up(), Vec3::Up()), 5.f) << "it swings about the anchor";
}

TEST_F(JointsTest, TargetRotationDriveTurnsTheBodyTowardsTheTarget) {
  GameObject* g;
  ConfigurableJoint* j = Hanging({0, 5, 0}, &g);
  g->GetComponent<Rigidbody>()->SetUseGravity(false);
  j->SetRotationDriveMode(RotationDriveMode::Slerp);
  j->SetSlerpDrive({200, 20, 1e6f});
  Quat desired = Quat::Euler(40, 0, 0);
  // The usual convention: the drive turns the body to Inverse(target) relative to its rest pose.
  j->SetTargetRotation(desired.Inverse());
  Steps(100);
  EXPECT_LT(Angle(g->transform().rotation(), desired), 3.f);
  Quat other = Quat::Euler(0, 30, 20);
  j->SetTargetRotation(other.Inverse());
  Steps(100);
  EXPECT_LT(Angle(g->transform().rotation(), other), 3.f) << "a new target is followed";
}

TEST_F(JointsTest, DriveHoldsAPoseAgainstGravity) {
  GameObject* g;
  ConfigurableJoint* j = Hanging({0, 5, 0}, &g);
  j->SetAngularXDrive({500, 10, 1e6f});
  j->SetAngularYZDrive({500, 10, 1e6f});
  Quat desired = Quat::Euler(0, 0, 60);
  j->SetTargetRotation(desired.Inverse());
  Steps(150);
  EXPECT_LT(Angle(g->transform().rotation(), desired), 5.f);
}

TEST_F(JointsTest, LockedAngularAxesKeepTheRestPose) {
  GameObject* g;
  ConfigurableJoint* j = Hanging({0, 5, 0}, &g);
  for (int i = 3; i < 6; ++i) j->SetMotion(i, ConfigurableJointMotion::Locked);
  g->GetComponent<Rigidbody>()->AddTorque({0, 0, 5}, ForceMode::Impulse);
  Steps(50);
  EXPECT_LT(Angle(g->transform().rotation(), Quat::Identity()), 1.f);
}

TEST_F(JointsTest, LimitedAngleStopsTheSwing) {
  GameObject* g;
  ConfigurableJoint* j = Hanging({0, 5, 0}, &g);
  j->SetAngularXMotion(ConfigurableJointMotion::Locked);
  j->SetAngularYMotion(ConfigurableJointMotion::Locked);
  j->SetAngularZMotion(ConfigurableJointMotion::Limited);
  j->SetAngularZLimit({20});
  g->GetComponent<Rigidbody>()->AddForce({6, 0, 0}, ForceMode::VelocityChange);
  float most = 0;
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    most = std::max(most, Angle(g->transform().up(), Vec3::Up()));
  }
  EXPECT_GT(most, 15.f);
  EXPECT_LT(most, 24.f);
}

TEST_F(JointsTest, ConnectedBodyChangedAtRunTimeRebuildsTheJoint) {
  GameObject* anchorA = Box("AnchorA", {0, 6, 0}, {0.5f, 0.5f, 0.5f});
  auto* ra = anchorA->AddComponent<Rigidbody>();
  ra->SetKinematic(true);
  GameObject* anchorB = Box("AnchorB", {5, 6, 0}, {0.5f, 0.5f, 0.5f});
  auto* rbB = anchorB->AddComponent<Rigidbody>();
  rbB->SetKinematic(true);
  GameObject* g;
  ConfigurableJoint* j = Hanging({0, 5, 0}, &g);
  j->SetConnectedBody(ra);
  Steps(10);
  for (int i = 1; i <= 10; ++i) {  // the kinematic anchor lifts the limb
    anchorA->transform().SetPosition({0, 6 + 0.1f * float(i), 0});
    Steps(1);
  }
  Steps(20);
  EXPECT_NEAR(g->transform().position().y, 6.f, 0.05f);
  j->SetConnectedBody(rbB);  // rebuilt against B where everything stands now
  Steps(5);
  for (int i = 1; i <= 20; ++i) {
    anchorB->transform().SetPosition({5, 6 + 0.1f * float(i), 0});
    Steps(1);
  }
  Steps(20);
  auto top = [&] { return g->transform().TransformPoint({0, 0.5f, 0}); };
  EXPECT_LT(Distance(top(), {0, 8.5f, 0}), 0.25f) << "the pivot follows the new body";
  j->SetConnectedBody(nullptr);  // joined to the world where it stands
  Steps(5);
  for (int i = 1; i <= 20; ++i) {
    anchorB->transform().SetPosition({5, 8 - 0.1f * float(i), 0});
    Steps(1);
  }
  Steps(20);
  EXPECT_LT(Distance(top(), {0, 8.5f, 0}), 0.25f) << "the world holds it now, not B";
  EXPECT_EQ(world.GetSubsystem<PhysicsWorld>()->jointCount(), 1);
}

// A limb tied by its top to a kinematic anchor that is moved in the same frame the tie is made,
// then carried away fast: the tie holds the limb where it was against the anchor, and projection
// keeps it there at speeds the solver alone lets stretch.
TEST_F(JointsTest, TieToAFastKinematicAnchorHoldsFromWhereItWasMade) {
  for (bool projected : {false, true}) {
    SCOPED_TRACE(projected ? "projected" : "solver only");
    GameObject* anchor = GameObject::Create(projected ? "FastAnchorP" : "FastAnchor");
    anchor->transform().SetPosition({0, 5.5f, 0});
    auto* ra = anchor->AddComponent<Rigidbody>();
    ra->SetKinematic(true);
    auto* tie = anchor->AddComponent<ConfigurableJoint>();
    tie->SetXMotion(ConfigurableJointMotion::Locked);
    tie->SetYMotion(ConfigurableJointMotion::Locked);
    tie->SetZMotion(ConfigurableJointMotion::Locked);
    if (projected) tie->SetProjectionDistance(0.05f);
    tie->SetEnabled(false);
    GameObject* limb = Box("Limb", {0, 5, 0}, {0.2f, 1, 0.2f});
    auto* rl = limb->AddComponent<Rigidbody>();
    rl->SetUseGravity(false);
    Steps(3);
    // The anchor jumps 1 m in the frame the tie is made; the joint is built at the next step.
    tie->SetConnectedBody(rl);
    tie->SetEnabled(true);
    anchor->transform().SetPosition({1, 5.5f, 0});
    limb->transform().SetPosition({1, 5, 0});
    Steps(1);
    auto gap = [&] {
      return Distance(limb->transform().TransformPoint({0, 0.5f, 0}), anchor->transform().position());
    };
    if (projected) {
      EXPECT_LT(gap(), 0.06f) << "tied where it stood when the tie was made";
    }
    float worst = 0;
    for (int i = 1; i <= 25; ++i) {  // 40 m/s
      anchor->transform().SetPosition({1 + 0.8f * float(i), 5.5f, 0});
      Steps(1);
      worst = std::max(worst, gap());
    }
    if (projected) {
      EXPECT_LT(worst, 0.06f);
    } else {
      EXPECT_GT(worst, 0.2f)
          << "without projection the tie stretches (if this fails, projection may be moot)";
    }
    Steps(25);
    EXPECT_LT(gap(), 0.06f) << "at rest the tie holds either way, from where it was made";
    DestroyImmediate(anchor);
    DestroyImmediate(limb);
  }
}

// The solver meets an island's joints in the order they were first built, and the order moves
// results. Two hanging chains: the middle joints of one are switched off and on again (a ragdoll
// leaving the world and coming back), which puts them last in Bullet's list, and Bullet fills each
// removed joint's place with its last one, the other chain's. Both chains, struck hard, move as in
// a world where nothing was switched (in Bullet's own order they part by 3 to 4 mm in 10 steps).
TEST_F(JointsTest, JointsSwitchedOffAndOnKeepTheirPlaceInTheSolver) {
  auto run = [this](bool cycle) {
    World w;
    w.MakeCurrent();
    std::vector<GameObject*> links;
    std::vector<ConfigurableJoint*> joints;
    for (int chain = 0; chain < 2; ++chain)
      for (int i = 0; i < 4; ++i) {
        GameObject* g = Box("Link", {3.f * float(chain), 5 - float(i), 0}, {0.2f, 1, 0.2f});
        g->AddComponent<Rigidbody>();
        auto* j = g->AddComponent<ConfigurableJoint>();
        j->SetAnchor({0, 0.5f, 0});
        for (int axis = 0; axis < 3; ++axis) j->SetMotion(axis, ConfigurableJointMotion::Locked);
        j->SetKeepsRestPose(true);
        if (i > 0) j->SetConnectedBody(links.back()->GetComponent<Rigidbody>());
        links.push_back(g);
        joints.push_back(j);
      }
    w.Frame(0.02f);
    if (cycle)
      for (int i : {1, 2}) {
        joints[size_t(i)]->SetEnabled(false);
        joints[size_t(i)]->SetEnabled(true);
      }
    w.Frame(0.02f);
    for (size_t end : {size_t(3), size_t(7)})
      links[end]->GetComponent<Rigidbody>()->AddForce({15, 6, 4}, ForceMode::VelocityChange);
    for (int i = 0; i < 10; ++i) w.Frame(0.02f);
    std::vector<Vec3> at;
    for (GameObject* g : links) at.push_back(g->transform().position());
    world.MakeCurrent();
    return at;
  };
  const std::vector<Vec3> still = run(false), switched = run(true);
  EXPECT_GT(Distance(still[3], {0, 2, 0}), 0.5f) << "the blow moved the chain";
  for (size_t i = 0; i < still.size(); ++i)
    EXPECT_LT(Distance(still[i], switched[i]), 1e-4f) << "link " << i % 4 << " of chain " << i / 4;
}

class BreakListener : public Behaviour {
 public:
  static void RegisterMessages(MessageTable& t) { t.Add("OnJointBreak", &BreakListener::OnJointBreak); }
  void OnJointBreak(float force) {
    ++calls;
    lastForce = force;
  }
  int calls = 0;
  float lastForce = 0;
};

TEST_F(JointsTest, JointBreaksAboveItsBreakForce) {
  GameObject* g;
  ConfigurableJoint* j = Hanging({0, 5, 0}, &g);
  j->SetBreakForce(50);
  auto* listener = g->AddComponent<BreakListener>();
  Ref<ConfigurableJoint> ref = j;
  Steps(20);
  ASSERT_EQ(listener->calls, 0) << "gravity alone (about 10 N) does not break it";
  g->GetComponent<Rigidbody>()->AddForce({0, -2000, 0});
  Steps(2);
  EXPECT_EQ(listener->calls, 1);
  EXPECT_FLOAT_EQ(listener->lastForce, 50.f);
  EXPECT_FALSE(ref) << "a broken joint is destroyed";
  Steps(20);
  EXPECT_LT(g->transform().position().y, 4.f);
}

TEST_F(JointsTest, CharacterJointLimitsTheSwing) {
  GameObject* g = Box("Arm", {0, 5, 0}, {0.2f, 1, 0.2f});
  g->AddComponent<Rigidbody>();
  auto* j = g->AddComponent<CharacterJoint>();
  j->SetAnchor({0, 0.5f, 0});
  j->SetAxis({0, 1, 0});
  j->SetSwingAxis({1, 0, 0});
  j->SetSwing1Limit({30});
  j->SetSwing2Limit({30});
  g->GetComponent<Rigidbody>()->AddForce({0, 0, 4}, ForceMode::VelocityChange);
  float most = 0;
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    most = std::max(most, Angle(g->transform().up(), Vec3::Up()));
  }
  EXPECT_GT(most, 20.f);
  EXPECT_LT(most, 36.f);
  Vec3 top = g->transform().TransformPoint({0, 0.5f, 0});
  EXPECT_NEAR(Distance(top, {0, 5.5f, 0}), 0.f, 0.03f);
}

}  // namespace
}  // namespace zen::test
