/*
 * Exercises single tweens: a test creates them on the fixture's two objects, steps the world frame
 * by frame and reads the transforms and handles back. Values under way are compared with a small
 * tolerance, while finished tweens are mostly compared exactly, because they must land on the
 * requested value. Other cases cover how tweens end (completed, killed, target destroyed, scene
 * changed), which clock moves them, and whether their pool slots are used again.
 */
#include <vector>

#include "tween_fixture.h"

namespace zen::test {
namespace {

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Tweens::Move(A(), {8, 0, 0}, 1);
  Run(0.5f);
  EXPECT_NEAR(A()->position().x, 6, 1e-4f);  // OutQuad(0.5) = 0.75
}

TEST_F(TweenTest, EndValuesAreExact) {
  // Gives Tweens::To a component as its target, with a float and a colour to drive through the
  // getter and setter.
  struct Holder : Component {
    float pitch = 0.1f;
    Color color{0.3f, 0.2f, 0.1f, 1};
  };
  auto* h = a->AddComponent<Holder>();
  A()->SetLocalScale({0.3f, 0.3f, 0.3f});
  // A third of a second and the other durations were picked with values that floats cannot hold
  // exactly. Interpolating start + (end - start) * 1 may miss such an end by a rounding error, so
  // the exact comparisons below need the end value itself to be written.
  Tweens::Move(A(), {0.7f, -1.3f, 2.9f}, 1.f / 3);
  Tweens::Scale(A(), {1.1f, 0.9f, 1.7f}, 0.45f).SetEase(Ease::OutBack);
  Tweens::LocalMove(B(), {-3.3f, 0.1f, 7.7f}, 0.7f).SetEase(Ease::InOutElastic);
  Tweens::To(
      h, [h] { return h->pitch; }, [h](float v) { h->pitch = v; }, 0.7f, 0.3f);
  Tweens::To(
      h, [h] { return h->color; }, [h](Color c) { h->color = c; }, Color{0.9f, 0.1f, 0.6f, 0.15f}, 0.55f);
  Run(1, 1.f / 60);
  EXPECT_EQ(A()->position(), (Vec3{0.7f, -1.3f, 2.9f}));
  EXPECT_EQ(A()->localScale(), (Vec3{1.1f, 0.9f, 1.7f}));
  EXPECT_EQ(B()->localPosition(), (Vec3{-3.3f, 0.1f, 7.7f}));
  EXPECT_EQ(h->pitch, 0.7f);
  EXPECT_EQ(h->color, (Color{0.9f, 0.1f, 0.6f, 0.15f}));
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, RotationsTurnTheShortWayOrFullTurns) {
  // From 0 to -90 degrees the short way passes -45, while the long way would pass 135 at half
  // time.
  Tweens::LocalRotate(A(), Vec3{0, 0, -90}, 1).SetEase(Ease::Linear);
  // As an orientation 360 degrees equals the start, so a short-way turn would not move at all.
  // FullTurns has to pass 180 at half time and end back at the identity.
  Tweens::LocalRotate(B(), Vec3{0, 360, 0}, 1, RotateMode::FullTurns).SetEase(Ease::Linear);
  Run(0.5f);
  EXPECT_NEAR(Angle(A()->localRotation(), Quat::Euler(0, 0, -45)), 0, 0.01f);
  EXPECT_NEAR(Angle(B()->localRotation(), Quat::Euler(0, 180, 0)), 0, 0.01f);
  Run(0.5f);
  EXPECT_NEAR(Angle(A()->localRotation(), Quat::Euler(0, 0, -90)), 0, 0.01f);
  EXPECT_NEAR(Angle(B()->localRotation(), Quat::Identity()), 0, 0.01f);
}

TEST_F(TweenTest, AKilledTweenStopsWhereItWasWithoutCompleting) {
  bool completed = false, killed = false;
  Tween t = Tweens::Move(A(), {10, 0, 0}, 1)
                .SetEase(Ease::Linear)
                .OnComplete([&] { completed = true; })
                .OnKill([&] { killed = true; });
  Run(0.5f);
  // Kill without an argument leaves x at 5, half way, and runs OnKill but not OnComplete.
  t.Kill();
  EXPECT_FALSE(t.IsActive());
  Run(1);
  EXPECT_NEAR(A()->position().x, 5, 1e-4f);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(killed);
  // The tween has ended, so both the setter and the second Kill must accept a handle that no
  // longer refers to a live tween.
  t.SetDelay(3).Kill();  // a stale handle does nothing
}

TEST_F(TweenTest, KillWithCompleteAndCompleteJumpToTheEnd) {
  int completions = 0;
  Tween t = Tweens::Move(A(), {10, 0, 0}, 1).OnComplete([&] { ++completions; });
  // An endless tween has no final value, so Complete has to settle for the end of the loop that is
  // running. For a yoyo that depends on the direction.
  Tween forever = Tweens::LocalMoveY(B(), 4, 1).SetLoops(-1, LoopType::Yoyo);
  Run(0.25f);
  // With true the tween jumps to its end and OnComplete runs, once.
  t.Kill(true);
  forever.Complete();
  EXPECT_EQ(A()->position().x, 10);
  EXPECT_EQ(B()->localPosition().y, 4);  // the first (forward) loop was under way
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(forever.IsActive());
}

TEST_F(TweenTest, KillTargetKillsOnlyThatTargetsTweens) {
  Tweens::Move(A(), {10, 0, 0}, 1);
  Tweens::Scale(A(), 3, 1);
  Tween other = Tweens::Move(B(), {10, 0, 0}, 1).SetEase(Ease::Linear);
  Run(0.25f);
  // The result is the number of tweens ended: the move and the scale on A.
  EXPECT_EQ(Tweens::Kill(A()), 2);
  EXPECT_FALSE(Tweens::IsTweening(A()));
  EXPECT_TRUE(other.IsActive());
  Run(0.75f);
  EXPECT_EQ(B()->position().x, 10);
  EXPECT_LT(A()->position().x, 10);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsWithoutTouchingIt) {
  // The component only points at a float outside itself, so the test can still read what was
  // written after the component is gone.
  struct Pitch : Component {
    float* out = nullptr;
  };
  float written = 0;
  auto* p = b->AddComponent<Pitch>();
  p->out = &written;
  bool called = false;
  // One flag serves OnComplete of this tween and OnKill of the next. It has to stay false, because
  // the loss of a target runs neither of them.
  Tween move = Tweens::Move(A(), {5, 0, 0}, 1).OnComplete([&] { called = true; });
  // The setter dereferences the component: it must never run after the component is gone.
  Tween value = Tweens::To(
                    p, [p] { return *p->out; }, [p](float v) { *p->out = v; }, 1.f, 1)
                    .OnKill([&] { called = true; });
  Run(0.25f);
  float before = written;
  // Both ways of removing an object are covered, the plain one for the transform tween and the
  // immediate one for the component tween.
  Destroy(a);
  DestroyImmediate(b);
  Run(1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(value.IsActive());
  EXPECT_FALSE(called);
  EXPECT_EQ(written, before);
}

TEST_F(TweenTest, FixedStepTweensAdvanceOnlyOnPhysicsSteps) {
  Tweens::MoveY(A(), 10, 3).SetEase(Ease::Linear).SetUpdate(UpdateClock::Fixed);
  world.Frame(0.01f);  // no physics step yet
  EXPECT_EQ(A()->position().y, 0);
  world.Frame(0.01f);  // one step of 0.02
  EXPECT_NEAR(A()->position().y, 10 * 0.02f / 3, 1e-5f);
  // The leftover 0.01 and this 0.05 hold two whole steps of 0.02 with 0.02 to spare only if the
  // earlier step had not used it up; with one step taken, three are done in total and y is 10 *
  // 0.06 / 3 = 0.2.
  world.Frame(0.05f);  // two more steps; the leftover 0.01 waits
  EXPECT_NEAR(A()->position().y, 10 * 0.06f / 3, 1e-5f);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheTimeScaleIsZero) {
  // The time scale is static, and the Time::Reset in the fixture's TearDown keeps it from stopping
  // later tests.
  Time::SetTimeScale(0);
  Tweens::LocalMoveX(A(), 1, 0.5f).SetUpdate(UpdateClock::Unscaled);
  Tweens::LocalMoveX(B(), 1, 0.5f);
  Run(1);
  EXPECT_EQ(A()->localPosition().x, 1);
  EXPECT_EQ(B()->localPosition().x, 0);
}

TEST_F(TweenTest, DelayTakesStartValuesWhenTheTweenStarts) {
  std::vector<float> startX;
  Tweens::Move(A(), {10, 0, 0}, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart([&] {
    startX.push_back(A()->position().x);
  });
  Run(0.25f);
  A()->SetPosition({4, 0, 0});  // moved by someone else during the delay
  // This brings the clock to 0.75 s, which is 0.25 s past the delay and half of the tween's own
  // 0.5 s.
  Run(0.5f);
  ASSERT_EQ(startX.size(), 1u);
  EXPECT_EQ(startX[0], 4);
  EXPECT_NEAR(A()->position().x, 7, 1e-4f);  // half way from 4 to 10
}

struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  float seconds;
  float expectedX;
  bool active;
  friend void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }
};

// TweenTest is a plain fixture, so the parameter interface is added beside it to give the cases
// the same world and objects.
class Loops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Loops, LoopsRestartOrReverse) {
  const LoopCase& c = GetParam();
  Tweens::LocalMoveX(A(), 4, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
  Run(c.seconds);
  EXPECT_NEAR(A()->localPosition().x, c.expectedX, 1e-4f);
  EXPECT_EQ(Tweens::IsTweening(A()), c.active);
}

// A linear loop from 0 to 4 takes 1 s. At 1.25 s a restart is at 4 * 0.25 = 1, while a yoyo is on
// its way back at 4 - 1 = 3. Two yoyo loops end at 0, and an endless restart at 7.5 s is half way,
// at 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Loops,
    ::testing::Values(LoopCase{"restart mid second loop", 2, LoopType::Restart, 1.25f, 1, true},
                      LoopCase{"yoyo mid second loop", 2, LoopType::Yoyo, 1.25f, 3, true},
                      LoopCase{"yoyo ends at the start", 2, LoopType::Yoyo, 2.5f, 0, false},
                      LoopCase{"restart ends at the end", 3, LoopType::Restart, 3.5f, 4, false},
                      LoopCase{"forever keeps going", -1, LoopType::Restart, 7.5f, 2, true}));

TEST_F(TweenTest, RelativeJumpAndSpeedBasedTweens) {
  A()->SetPosition({2, 0, 0});
  // With SetRelative the vector is an offset from the start, so (2, 0, 0) plus (1, 1, 0) ends at
  // (3, 1, 0).
  Tweens::Move(A(), {1, 1, 0}, 1).SetRelative().SetEase(Ease::Linear);
  Tweens::Jump(B(), {4, 0, 0}, 3, 1, 1).SetEase(Ease::Linear);
  GameObject* c = GameObject::Create("c");
  // With SetSpeedBased the last argument is units per second and no longer seconds.
  Tween speed = Tweens::LocalMove(&c->transform(), {10, 0, 0}, 5).SetSpeedBased().SetEase(Ease::Linear);
  Run(0.5f);
  EXPECT_NEAR(B()->position().x, 2, 1e-4f);
  EXPECT_NEAR(B()->position().y, 3, 1e-4f);  // top of the single hop
  Run(0.5f);
  EXPECT_EQ(A()->position(), (Vec3{3, 1, 0}));
  EXPECT_EQ(B()->position(), (Vec3{4, 0, 0}));
  EXPECT_FLOAT_EQ(speed.duration(), 2);  // 10 units at 5 per second
  EXPECT_NEAR(c->transform().localPosition().x, 5, 1e-4f);
}

TEST_F(TweenTest, PunchReturnsToWhereItWas) {
  A()->SetLocalPosition({1, 2, 3});
  Tweens::PunchPosition(A(), {0, 1, 0}, 0.5f);
  Run(0.1f);
  EXPECT_NE(A()->localPosition(), (Vec3{1, 2, 3}));
  Run(0.5f);
  // The comparison is exact: the punch may leave no rounding error behind, or repeated punches
  // would make the object drift.
  EXPECT_EQ(A()->localPosition(), (Vec3{1, 2, 3}));
}

TEST_F(TweenTest, ATweenMadeInOnCompleteChainsLikeAKatanaSwing) {
  int steps = 0;
  Transform* katana = A();
  // The follow-up tween is created while the system is still handling the end of the first, so
  // adding tweens from a callback has to work. The first ends at 0.2 s, and the second waits 1 s
  // and turns for 0.2 s, ending near 1.4 s, within the 1.5 s run in total.
  Tweens::LocalRotate(katana, Vec3{0, 0, -90}, 0.2f).SetEase(Ease::Linear).OnComplete([&, katana] {
    ++steps;
    Tweens::LocalRotate(katana, Vec3{0, 0, 0}, 0.2f).SetEase(Ease::Linear).SetDelay(1).OnComplete([&] {
      ++steps;
    });
  });
  Run(0.25f);
  EXPECT_EQ(steps, 1);
  EXPECT_NEAR(Angle(katana->localRotation(), Quat::Euler(0, 0, -90)), 0, 0.01f);
  Run(1.25f);
  EXPECT_EQ(steps, 2);
  EXPECT_NEAR(Angle(katana->localRotation(), Quat::Identity()), 0, 0.01f);
}

TEST_F(TweenTest, PausedTweensHoldAndThePoolIsReused) {
  Tween t = Tweens::LocalMoveX(A(), 1, 1).SetEase(Ease::Linear);
  Run(0.25f);
  t.Pause();
  Run(1);
  EXPECT_NEAR(A()->localPosition().x, 0.25f, 1e-4f);
  // The paused second does not count, so the remaining 0.75 s are enough to finish.
  t.Play();
  Run(0.75f);
  EXPECT_EQ(A()->localPosition().x, 1);

  // These rounds warm up the pool. Each starts 50 tweens of 0.1 s and runs 0.25 s, so they have
  // ended before the next round begins.
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 50; ++i) Tweens::LocalMoveY(B(), float(i), 0.1f);
    Run(0.25f);
  }
  size_t pool = system().poolSize();
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 50; ++i) Tweens::LocalMoveY(B(), float(i), 0.1f);
    Run(0.25f);
  }
  // The same load again must fit in the slots that exist. Growth here would mean that finished
  // tweens do not give theirs back.
  EXPECT_EQ(system().poolSize(), pool);
  EXPECT_EQ(system().activeCount(), 0u);
}

TEST_F(TweenTest, SceneLoadsKillTweensOfObjectsThatDoNotSurvive) {
  world.SetSceneBuilder(0, [](World&) {});
  GameObject* keep = GameObject::Create("keep");
  DontDestroyOnLoad(keep);
  Tween kept = Tweens::LocalMoveX(&keep->transform(), 1, 1);
  Tween lost = Tweens::LocalMoveX(A(), 1, 1);
  // No target ties this call to an object that survives, so the scene load ends it too. Its 0.5 s
  // are far longer than the one frame below, so it cannot simply have finished.
  Tween targetless = Tweens::DelayedCall(0.5f, [] {});
  world.LoadScene(0);
  world.Frame(1.f / 60);
  EXPECT_TRUE(kept.IsActive());
  EXPECT_FALSE(lost.IsActive());
  EXPECT_FALSE(targetless.IsActive());
}

}  // namespace
}  // namespace zen::test
