/*
 * Exercises the Animator on the fixture's small hierarchy, where Hips hangs below the root and Arm
 * below Hips. Tests typically describe states and transitions on a controller, pass it to
 * MakeAnimator, set parameters, call Advance and then read state info or bone transforms. Tests
 * about update order, the animation system or copies use World::Frame. The step that takes a
 * transition enters the target at its start time, so a further step is needed before the new
 * state's time or pose moves.
 */
#include "anim_fixture.h"
#include "platform/anim/anim_property.h"

namespace zen::test {
namespace {

constexpr float DT = 0.125f;  // exact in binary, so times land on keys exactly

TEST_F(AnimTest, SamplesBonePositionsRotationsAndPropertiesByPath) {
  auto clip = std::make_shared<AnimationClip>("Wave", false);
  clip->Position("Hips", 0, {0, 0, 0}).Position("Hips", 1, {10, 0, 0});
  clip->Rotation("Hips/Arm", 0, Quat::Identity()).Rotation("Hips/Arm", 1, Quat::AngleAxis(90, Vec3::Right()));
  // A bool track does not blend: it stays true until the key at 0.5 and is false from there on.
  clip->Bool("Hips/Arm", "GameObject.active", 0, true).Bool("Hips/Arm", "GameObject.active", 0.5f, false);
  Animator* a = MakeAnimator(std::make_shared<AnimatorController>());
  controller->AddState("Wave", clip);
  // The state joined the controller after the animator was made, so the controller is assigned
  // again once its graph is complete.
  a->SetRuntimeAnimatorController(controller);

  // A quarter of the one second clip gives x = 2.5 and a turn of 22.5 degrees, and the bool key at
  // 0.5 is still ahead.
  a->Advance(0.25f);
  EXPECT_NEAR(HipsX(), 2.5f, 1e-5f);
  EXPECT_NEAR(Angle(arm->transform().localRotation(), Quat::AngleAxis(22.5f, Vec3::Right())), 0, 0.01f);
  EXPECT_TRUE(arm->activeSelf());
  a->Advance(0.5f);
  EXPECT_NEAR(HipsX(), 7.5f, 1e-5f);
  EXPECT_FALSE(arm->activeSelf());
  a->Advance(5);  // a clip that does not loop holds its last pose
  EXPECT_NEAR(HipsX(), 10, 1e-5f);
  // Normalized time goes on counting past the end, 0.25 + 0.5 + 5 = 5.75, although the pose is
  // held at 1.
  EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 5.75f, 1e-5f);
}

TEST_F(AnimTest, TheWorldSamplesAfterUpdateAndBeforeLateUpdate) {
  struct Probe : Behaviour {
    Transform* hips = nullptr;
    float inUpdate = -1, inLate = -1;
    void Update() override { inUpdate = hips->localPosition().x; }
    void LateUpdate() override { inLate = hips->localPosition().x; }
  };
  auto clip = std::make_shared<AnimationClip>("Slide", false);
  clip->Position("Hips", 0, {0, 0, 0}).Position("Hips", 1, {8, 0, 0});
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Slide", clip);
  MakeAnimator(c);
  auto* probe = root->AddComponent<Probe>();
  // Both callbacks read through this pointer, so it must be set before the first frame.
  probe->hips = &hips->transform();
  // Hips moves 8 units per second, so this frame takes it to 1. Update still reads 0 because
  // sampling comes after it, and LateUpdate already reads 1.
  world.Frame(DT);
  EXPECT_FLOAT_EQ(probe->inUpdate, 0);
  EXPECT_FLOAT_EQ(probe->inLate, 1);
  EXPECT_EQ(world.GetSubsystem<AnimationSystem>()->count(), 1u);
  root->GetComponent<Animator>()->SetEnabled(false);
  world.Frame(DT);
  EXPECT_FLOAT_EQ(probe->inLate, 1);  // a disabled animator leaves the pose alone
  // Disabling takes the animator out of the system's count, not just out of sampling.
  EXPECT_EQ(world.GetSubsystem<AnimationSystem>()->count(), 0u);
}

// Idle -> Attack on a trigger, Attack -> Idle at its end.
class TriggerTest : public AnimTest {
 protected:
  void SetUp() override {
    // The base builds the hierarchy that MakeAnimator needs, so it has to run first.
    AnimTest::SetUp();
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Attack").AddBool("Running");
    c->AddState("Idle", Hold("Idle", 0)).AddState("Attack", Hold("Attack", 1, 0.5f, false));
    c->AddTransition("Idle", "Attack").If("Attack").Duration(0);
    // With no condition, the exit time alone triggers this: Attack leaves by itself when its
    // normalized time reaches 1, which is 0.5 s.
    c->AddTransition("Attack", "Idle").ExitTime(1).Duration(0);
    a = MakeAnimator(c);
  }
  Animator* a = nullptr;
};

TEST_F(TriggerTest, ATriggerFiresOneTransitionAndIsConsumed) {
  a->SetTrigger("Attack");
  // Reading a trigger leaves it set; taking the transition that uses it clears it.
  EXPECT_TRUE(a->GetTrigger("Attack"));
  a->Advance(DT);
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Attack"));
  EXPECT_FALSE(a->GetTrigger("Attack"));
  for (int i = 0; i < 4; ++i) a->Advance(DT);  // Attack reaches its end (0.5 s)
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Idle"));
  for (int i = 0; i < 8; ++i) a->Advance(DT);
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Idle"));  // no second attack without a new trigger
}

TEST_F(TriggerTest, ResetTriggerCancelsAPendingTrigger) {
  a->SetTrigger("Attack");
  a->ResetTrigger("Attack");
  a->Advance(DT);
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Idle"));
}

TEST_F(TriggerTest, HashedIdsAndNamesAddressTheSameParameter) {
  EXPECT_EQ(Animator::StringToHash("Running"), 1160324588);  // stable across runs and builds
  // Case counts, so names that differ only in case are different parameters.
  EXPECT_NE(Animator::StringToHash("Running"), Animator::StringToHash("running"));
  a->SetBool(Animator::StringToHash("Running"), true);
  EXPECT_TRUE(a->GetBool("Running"));
}

TEST_F(TriggerTest, MisuseOfParametersLogsOnceAndChangesNothing) {
  Log::SetEcho(false);
  // Lines from earlier tests would otherwise be counted below.
  Log::Clear();
  a->SetBool("Runing", true);
  a->SetBool("Runing", true);
  a->SetInteger("Running", 3);  // a bool set as an int
  Log::SetEcho(true);
  int warnings = 0;
  for (auto& l : Log::Lines()) warnings += l.level == LogLevel::Warning;
  // The misspelled name gives one warning for its two calls, and the type mismatch gives the
  // other.
  EXPECT_EQ(warnings, 2);
  EXPECT_FALSE(a->GetBool("Running"));
}

TEST_F(AnimTest, ExitTimeHoldsATransitionUntilTheStateReachesIt) {
  auto c = std::make_shared<AnimatorController>();
  c->AddBool("Go");
  c->AddState("Walk", Hold("Walk", 0)).AddState("Stop", Hold("Stop", 5));
  // Both must hold at once: Go is true from the start here, so the exit time is what delays the
  // switch.
  c->AddTransition("Walk", "Stop").If("Go").ExitTime(0.75f).Duration(0);
  Animator* a = MakeAnimator(c);
  a->SetBool("Go", true);
  for (int i = 0; i < 5; ++i) a->Advance(DT);  // 0.625
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Walk"));
  a->Advance(DT);  // 0.75
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Stop"));

  // A looping state that has passed the exit time waits for the same point of its next loop.
  a->Play("Walk", 0.875f);
  a->Advance(DT);  // 1.0
  // Play started at 0.875, already past 0.75, and Go is still true. The next chance is 1 + 0.75 =
  // 1.75, so reaching 1.0 must not switch.
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Walk"));
  for (int i = 0; i < 5; ++i) a->Advance(DT);  // 1.625
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Walk"));
  a->Advance(DT);  // 1.75
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Stop"));
}

TEST_F(AnimTest, CrossFadeBlendsPosesByElapsedShareOfItsDuration) {
  auto c = std::make_shared<AnimatorController>();
  c->AddTrigger("Go");
  auto b = std::make_shared<AnimationClip>("B", true);
  b->Position("Hips", 0, {10, 0, 0}).Rotation("Hips", 0, Quat::AngleAxis(90, Vec3::Up())).SetLength(1);
  c->AddState("A", Hold("A", 0)).AddState("B", b);
  // A one second fade makes the blend weight equal to the seconds elapsed since it began.
  c->AddTransition("A", "B").If("Go").Duration(1);
  Animator* a = MakeAnimator(c);
  a->SetTrigger("Go");
  a->Advance(DT);  // the fade begins
  EXPECT_TRUE(a->IsInTransition());
  EXPECT_NEAR(HipsX(), 0, 1e-5f);
  // Half of the fade puts x halfway from 0 to 10 and the rotation halfway to 90 degrees.
  a->Advance(0.5f);
  EXPECT_NEAR(HipsX(), 5, 1e-4f);
  // A animates no rotation: its side of the blend is the rest pose.
  EXPECT_NEAR(Angle(hips->transform().localRotation(), Quat::AngleAxis(45, Vec3::Up())), 0, 0.05f);
  EXPECT_TRUE(a->GetNextStateInfo().IsName("B"));
  // The fade has now run its full second, so B stops being the next state and becomes the current
  // one.
  a->Advance(0.5f);
  EXPECT_FALSE(a->IsInTransition());
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName("B"));
  EXPECT_NEAR(HipsX(), 10, 1e-5f);
}

TEST_F(AnimTest, RegisteredPropertiesAreDrivenAndBlended) {
  struct Group : Component {
    float alpha = 1;
  };
  auto* group = hips->AddComponent<Group>();
  // The getter gives the animator the object's own value, which stands in for the side of a fade
  // that does not animate the property.
  AnimProperty::Register(
      "TestGroup.alpha", [](GameObject& go, float v) { go.GetComponent<Group>()->alpha = v; },
      [](const GameObject& go) { return go.GetComponent<Group>()->alpha; });
  auto fade = std::make_shared<AnimationClip>("Fade", true);
  fade->Float("Hips", "TestGroup.alpha", 0, 0).SetLength(1);
  auto c = std::make_shared<AnimatorController>();
  c->AddTrigger("Hide").AddState("Shown", Hold("Shown", 0)).AddState("Hidden", fade);
  c->AddTransition("Shown", "Hidden").If("Hide").Duration(1);
  Animator* a = MakeAnimator(c);
  a->Advance(DT);
  EXPECT_FLOAT_EQ(group->alpha, 1);  // not animated by Shown: left alone
  a->SetTrigger("Hide");
  a->Advance(DT);
  a->Advance(0.25f);
  EXPECT_NEAR(group->alpha, 0.75f, 1e-5f);  // a quarter into the fade from the rest value 1 to 0
}

struct ConditionCase {
  const char* name;
  bool running;
  int victory;
  float attackSpeed;
  const char* expected;
  // Makes GoogleTest print the case name instead of the raw bytes.
  friend void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }
};

class Conditions : public AnimTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(Conditions, BoolIntAndFloatConditionsChooseTheState) {
  auto c = std::make_shared<AnimatorController>();
  c->AddBool("Running").AddInt("Victory").AddFloat("AttackSpeed", 1);
  // Idle is added first, which makes it the state the animator starts in.
  for (const char* s : {"Idle", "Run", "Victory2", "NotVictory", "Fast", "Slow"}) c->AddState(s, Hold(s, 0));
  // Transitions are tried in the order they were added. A Victory of 2 also satisfies NotEqual 0,
  // so the Equals transition has to come before it, or Victory2 could not be reached.
  c->AddTransition("Idle", "Victory2").Equals("Victory", 2).Duration(0);
  c->AddTransition("Idle", "NotVictory").NotEqual("Victory", 0).Duration(0);
  // Conditions chained on one transition must all hold.
  c->AddTransition("Idle", "Run").If("Running").Greater("AttackSpeed", 0.5f).Duration(0);
  c->AddTransition("Idle", "Slow").If("Running").Less("AttackSpeed", 0.5f).Duration(0);
  Animator* a = MakeAnimator(c);
  const ConditionCase& p = GetParam();
  a->SetBool("Running", p.running);
  a->SetInteger("Victory", p.victory);
  a->SetFloat("AttackSpeed", p.attackSpeed);
  // One step is enough to judge the conditions, and none of the target states has a way out that
  // could hide the choice.
  a->Advance(DT);
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName(p.expected)) << p.name;
}

// At exactly 0.5 neither Greater nor Less holds, so Idle stays. In the last case Run's conditions
// hold as well, but Victory2 was added earlier.
INSTANTIATE_TEST_SUITE_P(Cases, Conditions,
                         ::testing::Values(ConditionCase{"nothing set", false, 0, 1, "Idle"},
                                           ConditionCase{"int equals", false, 2, 1, "Victory2"},
                                           ConditionCase{"int not equal", false, 3, 1, "NotVictory"},
                                           ConditionCase{"bool and greater", true, 0, 1, "Run"},
                                           ConditionCase{"bool and less", true, 0, 0.25f, "Slow"},
                                           ConditionCase{"greater is strict", true, 0, 0.5f, "Idle"},
                                           ConditionCase{"first listed wins", true, 2, 1, "Victory2"}));

TEST_F(AnimTest, AnyStateTransitionsRespectCanTransitionToSelf) {
  auto c = std::make_shared<AnimatorController>();
  c->AddTrigger("Hit").AddState("Idle", Hold("Idle", 0)).AddState("Flinch", Hold("Flinch", 1));
  // This applies from whichever state is current, so without the last setting a new Hit would
  // restart Flinch from zero.
  c->AddAnyStateTransition("Flinch").If("Hit").Duration(0).CanTransitionToSelf(false);
  Animator* a = MakeAnimator(c);
  a->SetTrigger("Hit");
  a->Advance(DT);
  a->Advance(DT);
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Flinch"));
  // The first step entered Flinch at 0 and the second moved it on by one DT.
  EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, DT, 1e-6f);
  a->SetTrigger("Hit");  // already flinching: no restart, and the trigger stays set
  a->Advance(DT);
  EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 2 * DT, 1e-6f);
  EXPECT_TRUE(a->GetTrigger("Hit"));
}

TEST_F(AnimTest, RebindReturnsToTheDefaultStateWithDefaultParameters) {
  auto c = std::make_shared<AnimatorController>();
  c->AddBool("Swing", false).AddInt("Index", 4);
  c->AddState("Rest", Hold("Rest", 0)).AddState("Swing", Hold("Swing", 3));
  c->AddTransition("Rest", "Swing").If("Swing").Duration(0.5f);
  Animator* a = MakeAnimator(c);
  a->SetBool("Swing", true);
  a->SetInteger("Index", 9);
  a->Advance(DT);
  a->Advance(DT);
  // The first step began the half second fade and the second went 0.125 s into it, so Rebind has
  // an open transition to drop.
  ASSERT_TRUE(a->IsInTransition());
  a->Rebind();
  EXPECT_FALSE(a->IsInTransition());
  EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Rest"));
  EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 0);
  EXPECT_FALSE(a->GetBool("Swing"));
  EXPECT_EQ(a->GetInteger("Index"), 4);
}

TEST_F(AnimTest, StateSpeedAndSpeedParameterScalePlayback) {
  auto c = std::make_shared<AnimatorController>();
  // The test never sets RunSpeed, so its default of 2 is what scales the state.
  c->AddFloat("RunSpeed", 2).AddState("Run", Hold("Run", 0, 1), 1.5f).SetSpeedParameter("Run", "RunSpeed");
  Animator* a = MakeAnimator(c);
  a->SetSpeed(0.5f);
  a->Advance(0.5f);
  EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.75f, 1e-6f);  // 0.5 * 0.5 * 1.5 * 2
}

TEST_F(AnimTest, ADestroyedBoneIsSkippedAndARebuiltOneIsFound) {
  auto clip = std::make_shared<AnimationClip>("Arm", true);
  clip->Position("Hips/Arm", 0, {0, 1, 0}).Position("Hips/Arm", 1, {0, 3, 0});
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Arm", clip);
  Animator* a = MakeAnimator(c);
  a->Advance(DT);
  DestroyImmediate(arm);
  Log::SetEcho(false);
  a->Advance(DT);  // must not touch the destroyed bone
  // The new object has the same name and parent, so the path Hips/Arm leads to a bone again.
  GameObject* arm2 = GameObject::Create("Arm", &hips->transform());
  a->Advance(DT);
  a->Advance(DT);
  Log::SetEcho(true);
  // The state's clock kept running while the bone was gone. Four steps make 0.5 s, and y goes from
  // 1 to 3 over the clip, which gives 2.
  EXPECT_NEAR(arm2->transform().localPosition().y, 1 + 2 * 4 * DT, 1e-5f);
}

TEST_F(AnimTest, AnInstantiatedCopyAnimatesItsOwnHierarchy) {
  auto clip = std::make_shared<AnimationClip>("Slide", false);
  clip->Position("Hips", 0, {0, 0, 0}).Position("Hips", 1, {4, 0, 0});
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Slide", clip);
  MakeAnimator(c);
  // The copy brings its own Animator along, which must bind to the copied Hips and not to the
  // original's.
  GameObject* copy = Instantiate(*root);
  world.Frame(0.25f);
  Transform* copyHips = copy->transform().Find("Hips");
  ASSERT_NE(copyHips, nullptr);
  EXPECT_NEAR(copyHips->localPosition().x, 1, 1e-5f);
  EXPECT_NEAR(HipsX(), 1, 1e-5f);
  // Only the copy restarts. After another 0.25 s it is at 1 again, while the original has reached
  // 0.5 s and so 2; a shared state or bone would make the two agree.
  copy->GetComponent<Animator>()->Play("Slide", 0);
  world.Frame(0.25f);
  EXPECT_NEAR(copyHips->localPosition().x, 1, 1e-5f);
  EXPECT_NEAR(HipsX(), 2, 1e-5f);
}

}  // namespace
}  // namespace zen::test
