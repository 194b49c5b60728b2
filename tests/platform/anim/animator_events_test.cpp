/*
 * Checks when clip events reach receivers on the animated object, and how often. Tests build clips
 * and a controller in code, hand them to MakeAnimator and step time with Advance, then count or
 * compare the calls that the fixture's events receiver recorded. The last test goes through
 * World::Frame instead, so that the animation system itself meets an animator that vanishes in the
 * middle of a step.
 */
#include "anim_fixture.h"

namespace zen::test {
namespace {

// One eighth is exact in binary, so summed steps land exactly on event times such as 0.5 and 1.
constexpr float DT = 0.125f;

struct PassCase {
  const char* name;
  bool loop;
  float eventTime;
  float speed;
  float dt;
  int frames;
  int expected;
  // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
  // bytes.
  friend void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }
};

class EventPasses : public AnimTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(EventPasses, AnEventFiresOncePerPass) {
  const PassCase& p = GetParam();
  auto clip = std::make_shared<AnimationClip>("Swing", p.loop);
  clip->SetLength(1).AddEvent(p.eventTime, "Hit");
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Swing", clip, p.speed);
  Animator* a = MakeAnimator(c);
  for (int i = 0; i < p.frames; ++i) a->Advance(p.dt);
  EXPECT_EQ(events->CountOf("Hit"), p.expected) << p.name;
}

// Twenty steps of 0.125 cover 2.5 s. An event at 0.5 then fires at 0.5, 1.5 and 2.5, the last
// because the end of a step is included. An event at 0 fires on entry, at 1 and at 2, while one at
// 1 fires only at 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventPasses,
    ::testing::Values(PassCase{"once in a clip that does not loop", false, 0.5f, 1, DT, 20, 1},
                      PassCase{"each loop, landing exactly on the key", true, 0.5f, 1, DT, 20, 3},
                      PassCase{"at the start: on entry and at each wrap", true, 0, 1, DT, 20, 3},
                      PassCase{"at the end of a loop", true, 1, 1, DT, 20, 2},
                      PassCase{"speed 2 passes twice as often", true, 0.5f, 2, DT, 10, 3},
                      PassCase{"one long frame across several loops", true, 0.5f, 1, 2.5f, 1, 3},
                      PassCase{"an event at the last frame of a clip that stops", false, 1, 1, DT, 20, 1}));

TEST_F(AnimTest, EventsCarryTheirParameterAndFireInTimeOrder) {
  auto clip = std::make_shared<AnimationClip>("Combo", false);
  clip->SetLength(1)
      .AddEvent(0.6f, "Say", std::string("done"))
      .AddEvent(0.2f, "Count", 2)
      .AddEvent(0.4f, "Step");
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Combo", clip);
  Animator* a = MakeAnimator(c);
  // One step spans the whole clip, so the order of the calls can come only from the event times.
  a->Advance(1);
  ASSERT_EQ(events->calls.size(), 3u);
  EXPECT_EQ(events->calls[0], "Count2");
  EXPECT_EQ(events->calls[1], "Step");
  EXPECT_EQ(events->calls[2], "Say:done");
}

TEST_F(AnimTest, BothStatesFireEventsDuringACrossFadeAndTheOldOneStopsAfterIt) {
  auto attack = std::make_shared<AnimationClip>("Attack", true);
  attack->SetLength(1).AddEvent(0.5f, "Hit");
  auto run = std::make_shared<AnimationClip>("Run", true);
  run->SetLength(1).AddEvent(0.25f, "Step");
  auto c = std::make_shared<AnimatorController>();
  c->AddTrigger("Run").AddState("Attack", attack).AddState("Run", run);
  c->AddTransition("Attack", "Run").If("Run").Duration(1);
  Animator* a = MakeAnimator(c);
  a->SetTrigger("Run");
  a->Advance(DT);  // fade starts with Attack at 0.125
  a->Advance(0.25f);
  EXPECT_EQ(events->calls, std::vector<std::string>{"Step"});  // Run reached 0.25
  a->Advance(0.25f);                                           // Attack passes 0.5 while fading out
  EXPECT_EQ(events->CountOf("Hit"), 1);
  a->Advance(0.5f);  // fade complete
  EXPECT_FALSE(a->IsInTransition());
  // These two seconds would take a still running Attack past 1.5 and 2.5, so an unchanged Hit
  // count shows that it stopped with the fade.
  for (int i = 0; i < 16; ++i) a->Advance(DT);
  EXPECT_EQ(events->CountOf("Hit"), 1);
  EXPECT_EQ(events->CountOf("Step"), 3);  // at 0.25, 1.25 and 2.25 of Run
}

TEST_F(AnimTest, AStateEnteredByATransitionFiresItsEventAtZero) {
  auto idle = Hold("Idle", 0);
  auto swing = std::make_shared<AnimationClip>("Swing", false);
  swing->SetLength(1).AddEvent(0, "Hit");
  auto c = std::make_shared<AnimatorController>();
  c->AddTrigger("Go").AddState("Idle", idle).AddState("Swing", swing);
  c->AddTransition("Idle", "Swing").If("Go").Duration(0);
  Animator* a = MakeAnimator(c);
  a->Advance(DT);
  a->SetTrigger("Go");
  a->Advance(DT);
  EXPECT_EQ(events->CountOf("Hit"), 1);
  // Time now leaves zero, and the event there must not fire a second time.
  a->Advance(DT);
  EXPECT_EQ(events->CountOf("Hit"), 1);
}

// A receiver that removes the animator at once when struck.
class Dies : public Behaviour {
 public:
  static void RegisterMessages(MessageTable& t) { t.Add("Hit", &Dies::Hit); }
  // This runs while the animator is still firing the events of its step, so that loop must notice
  // that its owner is gone.
  void Hit() { World::Get().DestroyImmediate(GetComponent<Animator>()); }
};

TEST_F(AnimTest, AHandlerThatDestroysTheAnimatorStopsTheRemainingEvents) {
  auto clip = std::make_shared<AnimationClip>("Swing", false);
  clip->SetLength(1).AddEvent(0.2f, "Hit").AddEvent(0.25f, "Step");  // both in the first frame
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Swing", clip);
  root->AddComponent<Dies>();
  MakeAnimator(c);
  world.Frame(0.3f);
  world.Frame(0.3f);  // nothing left to advance
  EXPECT_EQ(world.GetSubsystem<AnimationSystem>()->count(), 0u);
  EXPECT_EQ(root->GetComponent<Animator>(), nullptr);
  EXPECT_EQ(events->CountOf("Step"), 0);
}

}  // namespace
}  // namespace zen::test
