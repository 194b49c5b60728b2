/*
 * Runs the routines of Actions against a real scene world and checks the target's transform or
 * colour after each frame. A test hands a factory to Start; the host's Update calls it on the next
 * World::Frame, and the routine makes its first step within that same frame. Time moves just by
 * the step passed to Frame, so progress is elapsed time over duration and the expected values can
 * be worked out by hand. The host's done flag and doneFrame tell when the routine ended, which
 * comes one frame after the end value is reached.
 */
#include "util/actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/random.h"
#include "platform/scene/world.h"
#include "util/noise.h"
#include "util/routine_host.h"

namespace {

using zen::Vec3;

// The world is built with the fixture, before SetUp creates objects in it. The clock is reached
// through static calls and so outlives a world, which is why it is reset both before and after a
// test; a test that changes the time scale depends on this.
class ActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zen::Time::Reset();
    host = zen::GameObject::Create("Host")->AddComponent<RoutineHost>();
    target = zen::GameObject::Create("Target");
  }
  void TearDown() override { zen::Time::Reset(); }

  // Starts `make()` from the host's Update on the next frame.
  void Start(std::function<zen::Routine()> make) { host->pending = std::move(make); }

  zen::World world;
  RoutineHost* host = nullptr;
  // A plain pointer that destruction does not clear: after zen::Destroy(target) a test may look at
  // the host but not at this.
  zen::GameObject* target = nullptr;
};

void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// One frame length in seconds, one duration, and the number of frames on which the scale must
// differ from the frame before. A duration of zero still needs one changing frame, the one that
// sets the end value.
struct FrameCase {
  float dt;
  float duration;
  int changingFrames;
};

class ZoomToFrames : public ActionsTest, public ::testing::WithParamInterface<FrameCase> {};

// The target changes on the smallest number of frames whose times add up to the duration, reaches
// the exact end value on the last of them, and the routine ends one frame later.
TEST_P(ZoomToFrames, ChangesOnTheCountedFramesAndEndsOneLater) {
  const FrameCase c = GetParam();
  const Vec3 end{0.3f, 2.7f, 1.1f};
  // The factory captures locals by reference and runs inside the next Frame, so those locals must
  // still be alive then.
  Start([&] { return Actions::ZoomTo(target, end, c.duration); });
  // Taken before the first frame, so a change made on the starting frame is counted too.
  Vec3 last = target->transform().localScale();
  int changing = 0;
  int64_t lastChange = -1;
  // The five spare frames leave room for the routine to end and would expose a change made after
  // the expected last one.
  for (int i = 0; i < c.changingFrames + 5; ++i) {
    world.Frame(c.dt);
    Vec3 now = target->transform().localScale();
    if (!(now == last)) {
      ++changing;
      lastChange = zen::Time::frameCount();
    }
    last = now;
  }
  EXPECT_EQ(changing, c.changingFrames);
  EXPECT_EQ(last, end);  // exact, not approximate
  // Must stop the test if the routine is still running, because doneFrame would then hold its
  // initial -1 and the next comparison would mean nothing.
  ASSERT_TRUE(host->done);
  EXPECT_EQ(host->doneFrame, lastChange + 1);
}

INSTANTIATE_TEST_SUITE_P(Durations, ZoomToFrames,
                         ::testing::Values(FrameCase{0.125f, 0.5f, 4},     // exact multiple
                                           FrameCase{1.f / 60, 0.5f, 30},  // float 1/60 sums past 0.5 at 30
                                           FrameCase{0.125f, 0.3f, 3},     // 0.375 is the first sum >= 0.3
                                           FrameCase{0.02f, 0.1f,
                                                     5},  // five steps make 0.1 despite float round-off
                                           FrameCase{0.25f, 0.1f, 1},  // shorter than one frame
                                           FrameCase{0.1f, 0.f, 1}));  // no duration at all

TEST_F(ActionsTest, ZoomToInterpolatesLinearlyFromTheStartScale) {
  target->transform().SetLocalScale({2, 2, 2});
  Start([&] { return Actions::ZoomTo(target, Vec3{4, 0, 2}, 1.f); });
  world.Frame(0.25f);
  ExpectVec(target->transform().localScale(), {2.5f, 1.5f, 2});
  world.Frame(0.25f);
  ExpectVec(target->transform().localScale(), {3, 1, 2});
}

TEST_F(ActionsTest, TimeScaleZeroFreezesTheAnimation) {
  Start([&] { return Actions::Move(target, Vec3{10, 0, 0}, 1.f); });
  world.Frame(0.25f);
  zen::Time::SetTimeScale(0);
  // Ten frames of 0.25 s would finish the 1 s move more than twice over if the routine counted
  // unscaled time.
  for (int i = 0; i < 10; ++i) world.Frame(0.25f);
  ExpectVec(target->transform().localPosition(), {2.5f, 0, 0});
  EXPECT_FALSE(host->done);
  zen::Time::SetTimeScale(1);
  // A quarter was done before the freeze, so three frames reach x = 10 and the fourth lets the
  // routine end without moving the target again.
  for (int i = 0; i < 4; ++i) world.Frame(0.25f);
  EXPECT_EQ(target->transform().localPosition(), (Vec3{10, 0, 0}));
}

TEST_F(ActionsTest, DisablingTheRunnerLeavesTheIntermediateValue) {
  Start([&] { return Actions::Move(&target->transform(), Vec3{0, 8, 0}, 1.f); });
  world.Frame(0.25f);
  world.Frame(0.25f);
  host->gameObject().SetActive(false);
  // Two of the four steps are done, giving y = 8 * 0.5 = 4; six more frames would be enough to
  // finish if the routine still ran on the inactive host.
  for (int i = 0; i < 6; ++i) world.Frame(0.25f);
  ExpectVec(target->transform().localPosition(), {0, 4, 0});
  EXPECT_FALSE(host->done);
}

TEST_F(ActionsTest, DestroyedTargetEndsTheRoutine) {
  Start([&] { return Actions::ZoomTo(target, Vec3{3, 3, 3}, 1.f); });
  world.Frame(0.25f);
  zen::Destroy(target);
  world.Frame(0.25f);
  // Only 0.75 s of the 1 s zoom have passed here, so done can't come from reaching the end; it
  // must come from the missing target.
  world.Frame(0.25f);
  EXPECT_TRUE(host->done);
}

TEST_F(ActionsTest, MoveWithFixedTimeAdvancesByThePhysicsStep) {
  // Frames of 0.1 s, but progress takes 0.02 per frame: a 0.1 s move needs five frames.
  Start([&] { return Actions::MoveWithFixedTime(target, Vec3{5, 0, 0}, 0.1f); });
  // Progress is 0.02 / 0.1 = 0.2, so x = 1. Counting the frame's own 0.1 s would have finished the
  // move at once.
  world.Frame(0.1f);
  ExpectVec(target->transform().localPosition(), {1, 0, 0});
  for (int i = 0; i < 3; ++i) world.Frame(0.1f);
  EXPECT_NE(target->transform().localPosition(), (Vec3{5, 0, 0}));
  world.Frame(0.1f);
  EXPECT_EQ(target->transform().localPosition(), (Vec3{5, 0, 0}));
}

// Each step interpolates from the current rotation by the total progress, so the angle left
// shrinks by the factors 0.75, 0.5, 0.25 and 0: 90, 67.5, 33.75, 8.4, 0 degrees. The last factor
// is what makes it arrive.
TEST_F(ActionsTest, RotateToEulerRunsAheadAndEndsExactly) {
  const zen::Quat goal = zen::Quat::Euler(0, 90, 0);
  Start([&] { return Actions::RotateTo(target, Vec3{0, 90, 0}, 1.f); });
  world.Frame(0.25f);
  float first = zen::Angle(target->transform().localRotation(), goal);
  EXPECT_NEAR(first, 67.5f, 0.1f);  // a quarter of the way from the start
  world.Frame(0.25f);
  // From this frame's rotation, not the start one: half of the remaining 67.5.
  EXPECT_NEAR(zen::Angle(target->transform().localRotation(), goal), 33.75f, 0.1f);
  world.Frame(0.25f);
  world.Frame(0.25f);
  EXPECT_LT(zen::Angle(target->transform().localRotation(), goal), 1e-3f);  // the transform renormalises
}

TEST_F(ActionsTest, RotateToRotationInterpolatesFromTheStart) {
  const zen::Quat goal = zen::Quat::Euler(0, 0, 80);
  Start([&] { return Actions::RotateTo(target, goal, 1.f); });
  world.Frame(0.25f);
  world.Frame(0.25f);
  // Half of 80 degrees is left. If each step began at the current rotation, as in the Euler
  // overload, 80 * 0.75 * 0.5 = 30 would be left instead.
  EXPECT_NEAR(zen::Angle(target->transform().rotation(), goal), 40.f, 0.1f);
  world.Frame(0.25f);
  world.Frame(0.25f);
  EXPECT_LT(zen::Angle(target->transform().rotation(), goal), 1e-3f);
}

TEST_F(ActionsTest, RotateAlwaysTurnsBySpeedAndNeverEnds) {
  Start([&] { return Actions::RotateAlways(target, Vec3{0, 1, 0}, 90.f); });
  // Four steps of 90 degrees per second times 0.25 s make a quarter turn about y.
  for (int i = 0; i < 4; ++i) world.Frame(0.25f);  // first step has the first frame's time too
  EXPECT_NEAR(zen::Angle(target->transform().localRotation(), zen::Quat::Euler(0, 90, 0)), 0.f, 0.05f);
  EXPECT_FALSE(host->done);
}

// Compared by equality rather than by an angle with a tolerance, so fifty steps of zero degrees
// must not let the rotation drift.
TEST_F(ActionsTest, RotateAlwaysWithSpeedZeroChangesNothing) {
  const zen::Quat start = zen::Quat::Euler(10, 20, 30);
  target->transform().SetLocalRotation(start);
  Start([&] { return Actions::RotateAlways(target, Vec3{1, 0, 0}, 0.f); });
  for (int i = 0; i < 50; ++i) world.Frame(0.1f);
  EXPECT_EQ(target->transform().localRotation(), start);
  EXPECT_FALSE(host->done);
}

// The position is the point on the straight line plus height * sin(pi * progress) upwards. Halfway
// that is (2, 1, 4) plus 2, hence y = 3; at progress 1 the target must be exactly on b, with no
// remainder of the sine.
TEST_F(ActionsTest, JumpArcsAboveTheLineAndLandsExactly) {
  const Vec3 a{0, 1, 0}, b{4, 1, 8};
  Start([&] { return Actions::Jump(&target->transform(), a, b, 1.f, 2.f); });
  world.Frame(0.25f);
  ExpectVec(target->transform().localPosition(), Vec3{1, 1, 2} + Vec3{0, 2 * std::sin(zen::kPi / 4), 0});
  world.Frame(0.25f);
  ExpectVec(target->transform().localPosition(), {2, 3, 4});  // top of the arc
  world.Frame(0.25f);
  world.Frame(0.25f);
  EXPECT_EQ(target->transform().localPosition(), b);
}

TEST_F(ActionsTest, FadeToKeepsTheColourAndChangesOnlyAlpha) {
  zen::Color c{0.2f, 0.4f, 0.6f, 1.f};
  // The colour is reached through a getter and a setter that refer to the local c, so c has to
  // outlive every frame the routine runs in.
  Start([&] { return Actions::FadeTo({[&] { return c; }, [&](const zen::Color& v) { c = v; }}, 0.f, 0.5f); });
  world.Frame(0.25f);
  EXPECT_NEAR(c.a, 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(c.r, 0.2f);
  world.Frame(0.25f);
  EXPECT_EQ(c, (zen::Color{0.2f, 0.4f, 0.6f, 0.f}));
}

// Equal start and end values must not cut the fade short, since code that waits for the routine
// relies on its length: four frames of 0.25 s, then one more to end.
TEST_F(ActionsTest, FadeToTheCurrentAlphaStillRunsTheWholeDuration) {
  zen::Color c{1, 1, 1, 0.5f};
  Start([&] { return Actions::FadeTo({[&] { return c; }, [&](const zen::Color& v) { c = v; }}, 0.5f, 1.f); });
  for (int i = 0; i < 4; ++i) {
    world.Frame(0.25f);
    EXPECT_FALSE(host->done);
    EXPECT_EQ(c, (zen::Color{1, 1, 1, 0.5f}));
  }
  world.Frame(0.25f);
  EXPECT_TRUE(host->done);
}

TEST_F(ActionsTest, ChangeColorRunsAheadOfALinearFadeAndEndsOnTheTarget) {
  zen::Color c{0, 0, 0, 1};
  const zen::Color goal{1, 1, 1, 1};
  Start([&] {
    return Actions::ChangeColor({[&] { return c; }, [&](const zen::Color& v) { c = v; }}, goal, 1.f);
  });
  world.Frame(0.25f);
  EXPECT_NEAR(c.r, 0.25f, 1e-6f);
  world.Frame(0.25f);
  EXPECT_NEAR(c.r, 0.625f, 1e-6f);  // 0.25 + 0.5 * 0.75, ahead of the linear 0.5
  world.Frame(0.25f);
  world.Frame(0.25f);
  EXPECT_EQ(c, goal);
}

struct CountCase {
  int count;
  std::vector<std::string> shown;  // after each frame of 0.25 s over a 1 s count
};

class CountFrames : public ActionsTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountFrames, ShowsTheTruncatedInterpolation) {
  std::vector<std::string> seen;
  Start([&] {
    return Actions::Count([&](const std::string& s) { seen.push_back(s); }, GetParam().count, 1.f);
  });
  for (int i = 0; i < 6; ++i) world.Frame(0.25f);
  EXPECT_EQ(seen, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Counts, CountFrames,
                         ::testing::Values(CountCase{10, {"2", "5", "7", "10"}},
                                           CountCase{0, {"0", "0", "0", "0"}},
                                           CountCase{-7, {"-1", "-3", "-5", "-7"}},
                                           CountCase{3, {"0", "1", "2", "3"}}));

TEST_F(ActionsTest, DoShakeFollowsTheNoiseAndReturnsHome) {
  const Vec3 home{3, 4, 5};
  target->transform().SetLocalPosition(home);
  const float duration = 1.f, magnitude = 0.5f, speed = 20.f, dt = 0.125f;

  zen::Random::InitState(77);
  const float r = zen::Random::Range(-1000.f, 1000.f);  // what the routine will draw
  // Seeding again rewinds the generator, so the routine's draw gives the same r, provided nothing
  // else draws in between.
  zen::Random::InitState(77);
  Start([&] { return Actions::DoShake(target, duration, magnitude, speed); });

  float elapsed = 0;
  for (int i = 0; i < 8; ++i) {
    world.Frame(dt);
    elapsed += dt;
    float p = elapsed / duration;
    // Full strength for the first half, then a straight fall to zero: progress 0.75 gives 1 - 0.5
    // = 0.5.
    float damper = 1.f - zen::Clamp01(2.f * p - 1.f);
    float a = r + p * speed;
    // The noise of 0 to 1 is spread to -1 to 1 and scaled. During the shake x and y are offsets
    // from zero, not from home; only z keeps its home value. The comparison is exact, so a change
    // in the order of the float operations can break it.
    Vec3 expected{(2.f * Util::Noise::GetNoise(a, 0, 0) - 1.f) * damper * magnitude,
                  (2.f * Util::Noise::GetNoise(0, a, 0) - 1.f) * damper * magnitude, home.z};
    Vec3 now = target->transform().localPosition();
    EXPECT_EQ(now, expected) << "frame " << i;
    EXPECT_LE(std::fabs(now.x), magnitude * damper + 1e-6f);
  }
  // The last shake frame has no strength left; the next frame moves home and the routine ends after it.
  world.Frame(dt);
  EXPECT_EQ(target->transform().localPosition(), home);
  EXPECT_FALSE(host->done);
  world.Frame(dt);
  EXPECT_TRUE(host->done);
}

TEST_F(ActionsTest, ShortShakeMovesOnlyPartWayHome) {
  const Vec3 home{1, 1, 1};
  target->transform().SetLocalPosition(home);
  Start([&] { return Actions::DoShake(target, 0.5f, 1.f, 10.f); });
  for (int i = 0; i < 4; ++i) world.Frame(0.125f);
  Vec3 before = target->transform().localPosition();  // strength 0 at the end: (0, 0, z)
  ExpectVec(before, {0, 0, 1});
  // One step covers half the way from (0, 0, 1) to (1, 1, 1), which is (0.5, 0.5, 1).
  world.Frame(0.125f);
  ExpectVec(target->transform().localPosition(), zen::Lerp(before, home, 0.5f));
}

}  // namespace
