// The ragdoll behaviour on real soldiers: a push throws the body over, it lies two seconds after
// the last push, stands up where it lies, and reports its recovery once its holders are back.
#include "battle/kinematic_velocity.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/rigidbody.h"
#include "ragdoll_fixture.h"

namespace battle_test {
namespace {

// These tests knock one soldier down and follow it back to its feet. The constructor sets the
// pushed unit at the origin on the opponent side, adds a soldier of the other side, and starts the
// battle. Each test then pushes, steps frames with Run or RunUntil, and reads the behaviour's
// flags, the holders and the message log.
class Knockdown : public RagdollFixture {
 protected:
  Knockdown() {
    unit = Soldier(false, {0, 0, 0});
    Soldier(true, {4, 0, -4});
    Run(0.3f);
    StartBattle();
    Run(0.3f);
  }
  void Push() { unit->Fall({0, 0.3f, 1}, 500); }
  PlayerPuppetBehaviour& b() { return Behaviour(*unit); }
  // Turns false when the unit stands up, which comes before fullyRecovered turns true.
  bool Lying() const { return unit->playerPuppetBehaviour->hasFallen; }
  /// Steps until `done` or `seconds` pass; answers the seconds stepped.
  template <class F>
  float RunUntil(F done, float seconds) {
    // `done` is tested before each step, so a condition already met returns 0. A timeout returns
    // about `seconds` without failing, so callers must check the condition afterwards.
    float t = 0;
    for (; t < seconds && !done(); t += kFrame) Frame();
    return t;
  }
  PlayerView* unit = nullptr;
};

TEST_F(Knockdown, APushThrowsTheBodyOverItLiesTwoSecondsThenStandsWhereItLiesAndFightsOn) {
  // Copied before the push, as a local position to compare with once the holder is back.
  const zen::Vec3 holder1Rest = unit->holder1InitialPosition;
  Push();
  EXPECT_FALSE(b().fullyRecovered);
  EXPECT_FLOAT_EQ(unit->puppet->pinWeight(), unit->normalPinWeight);
  EXPECT_FALSE(unit->holder1Animator->enabled());
  EXPECT_FALSE(b().holder1Rb->isKinematic());
  EXPECT_EQ(unit->holder2->parent(), unit->holder1->parent());  // holder 2 taken off holder 1
  EXPECT_EQ(Log(*unit).falls, 1);
  EXPECT_FALSE(unit->isToMove);

  Run(1.0f);
  EXPECT_GT(Tilt(*unit), 60) << "the body lies";
  EXPECT_GT(Hips(*unit).position().z, 2) << "thrown back along the push";
  // One second has already run, so standing up on time gives about 1.0 here; a timeout would give
  // about 3 and fail the sum below.
  const float lay = RunUntil([&] { return !Lying(); }, 3);
  EXPECT_NEAR(1.0f + lay, 2.0f, 0.05f);
  EXPECT_TRUE(b().hasGotUp);
  // The pin weight is 1 while getting up and returns to normalPinWeight by the full recovery.
  EXPECT_FLOAT_EQ(unit->puppet->pinWeight(), 1);

  RunUntil([&] { return b().fullyRecovered; }, 3);
  ASSERT_TRUE(b().fullyRecovered) << "tilt " << Tilt(*unit) << " gotUp " << b().hasGotUp << " following "
                                  << unit->puppet->isFollowing() << " hipsY " << Hips(*unit).position().y;
  EXPECT_EQ(Log(*unit).recoveries, 1);
  EXPECT_LT(Tilt(*unit), 10);
  EXPECT_FLOAT_EQ(unit->puppet->pinWeight(), unit->normalPinWeight);
  EXPECT_TRUE(unit->puppet->isFollowing()) << "kinematic following is back";
  EXPECT_TRUE(b().holder1Rb->isKinematic());
  EXPECT_EQ(unit->holder2->parent(), unit->holder1.get());
  EXPECT_LT((unit->holder1->localPosition() - holder1Rest).Length(), 1e-4f);
  EXPECT_TRUE(unit->holder1Animator->enabled());
  // The unit stands where it fell, with its agent and body under it.
  const zen::Vec3 at = unit->targetRoot()->position();
  EXPECT_GT(at.z, 2);
  EXPECT_LT((unit->agent->transform().position() - at).Length(), 0.05f);
  EXPECT_LT(std::abs(unit->rb->transform().position().z - at.z), 0.05f);
}

TEST_F(Knockdown, ASecondPushWhileLyingRestartsTheTwoSeconds) {
  Push();
  Run(1.2f);
  Push();
  // Checked before any frame runs: the push itself must reset the timer.
  EXPECT_FLOAT_EQ(b().getUpDt, 0);
  Run(1.9f);
  EXPECT_TRUE(Lying()) << "3.1 s after the first push, 1.9 s after the second";
  // Now 2.1 s after the second push, just past the two seconds.
  Run(0.2f);
  EXPECT_FALSE(Lying());
}

TEST_F(Knockdown, APushDuringTheRecoveryDropsTheHoldersAndThatRecoveryNeverReports) {
  Push();
  // hasGotUp is true on standing up, so waiting for it to clear as well lands in the later stage
  // of the recovery.
  RunUntil([&] { return !Lying() && !b().hasGotUp; }, 5);  // upright, holders tweening back
  ASSERT_FALSE(b().fullyRecovered);
  Push();
  EXPECT_FALSE(b().holder1Rb->isKinematic());
  // Also shorter than the two-second lie, so the second recovery cannot have reported yet and a
  // count of 0 speaks for the first one alone.
  Run(1.5f);  // well past the 0.6 s tween
  EXPECT_EQ(Log(*unit).recoveries, 0);
  EXPECT_FALSE(b().fullyRecovered);
  RunUntil([&] { return b().fullyRecovered; }, 5);
  EXPECT_EQ(Log(*unit).recoveries, 1) << "only the recovery after the second push";
}

TEST_F(Knockdown, WithoutChangeHolderParentHolderTwoStaysOnHolderOneAndIsTweenedBack) {
  // Must be set before the push, because the holders are dropped within that call.
  b().changeHolderParent = false;
  const zen::Vec3 rest2 = unit->holder2InitialPosition;
  Push();
  EXPECT_EQ(unit->holder2->parent(), unit->holder1.get());
  RunUntil([&] { return b().fullyRecovered; }, 6);
  ASSERT_TRUE(b().fullyRecovered);
  EXPECT_LT((unit->holder2->localPosition() - rest2).Length(), 1e-4f);
}

TEST_F(Knockdown, ADeadUnitNeverRecovers) {
  Push();
  Run(0.5f);
  unit->Dead();
  // 4.5 s after the push in all, far beyond the two seconds after which a living unit stands.
  Run(4);
  EXPECT_EQ(Log(*unit).recoveries, 0);
  EXPECT_FALSE(b().fullyRecovered);
  EXPECT_FALSE(b().holder1Rb->isKinematic()) << "the weapons stay dropped";
}

TEST_F(Knockdown, ADisabledPuppetLeavesTheTargetRootWhereItIs) {
  // (That an active one draws it under the body shows in the knock-down above: it stands where it fell.)
  unit->puppet->SetMode(zen::Puppet::Mode::Disabled);
  unit->targetRoot()->SetPosition({0, 0, 3});
  Run(0.3f);
  EXPECT_NEAR(unit->targetRoot()->position().z, 3, 1e-4f);
}

TEST_F(Knockdown, GetUpStandsTheLyingUnitAtOnce) {
  Push();
  // Well short of two seconds, so only GetUp can end the lie here.
  Run(0.8f);
  b().GetUp();
  EXPECT_FALSE(Lying());
  EXPECT_TRUE(b().hasGotUp);
  EXPECT_FLOAT_EQ(unit->puppet->pinWeight(), 1);
  RunUntil([&] { return b().fullyRecovered; }, 4);
  EXPECT_TRUE(b().fullyRecovered);
}

TEST_F(BattleFixture, KinematicVelocityReportsTheDirectionOfMotionAndZeroStandingStill) {
  zen::GameObject* go = zen::GameObject::Create("Arrow");
  auto* kv = go->AddComponent<KinematicVelocity>();
  // Frames without motion come first, so the later move is measured from a settled position.
  Frame();
  Frame();
  EXPECT_EQ(kv->velocity, zen::Vec3{});
  go->transform().SetPosition({0, 0.3f, 0.4f});
  Frame();
  // The move is 0.5 long, so its direction is 0.3 / 0.5 = 0.6 and 0.4 / 0.5 = 0.8: a unit vector,
  // not a speed.
  EXPECT_NEAR(kv->velocity.y, 0.6f, 1e-4f);
  EXPECT_NEAR(kv->velocity.z, 0.8f, 1e-4f);
  Frame();
  EXPECT_EQ(kv->velocity, zen::Vec3{});
}

}  // namespace
}  // namespace battle_test
