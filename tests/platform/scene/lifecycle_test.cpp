/*
 * Pins down when components receive their callbacks as objects are created, switched on and off,
 * and destroyed. Recorder components write "name.Callback" entries into a shared CallLog, and the
 * tests compare the joined text, so both the order and the absence of calls count. Awake and
 * OnEnable arrive at once on an active object, while Start waits for the next frame. Many tests
 * therefore run one frame and clear the log before the step they are about. Ref handles show
 * whether an object still exists, which a raw pointer could not.
 */
#include <gtest/gtest.h>

#include "platform/scene/time.h"
#include "recorder.h"

namespace zen::test {
namespace {

class Lifecycle : public ::testing::Test {
 protected:
  // The clock is static and outlives each test's World, so it is set back before every test.
  void SetUp() override { Time::Reset(); }
  CallLog log;  // outlives the world, whose teardown still reports callbacks
  World world;
  void Frame() { world.Frame(1.f / 60.f); }
};

TEST_F(Lifecycle, StartRunsOnceInTheNextFrameBeforeTheFirstUpdate) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>(&log, "a");
  EXPECT_EQ(log.Joined(), "a.Awake a.OnEnable");
  Frame();
  Frame();
  EXPECT_EQ(log.Joined(), "a.Awake a.OnEnable a.Start a.Update a.Update");
}

// Creates a single child from inside its first Update, while the world is in the middle of a
// frame. The flag keeps later frames from adding more.
class Spawner : public Behaviour {
 public:
  explicit Spawner(CallLog* l) : log(l) {}
  void Update() override {
    if (spawned) return;
    spawned = true;
    GameObject::Create("child")->AddComponent<Recorder>(log, "b");
  }
  CallLog* log;
  bool spawned = false;
};

TEST_F(Lifecycle, ComponentCreatedDuringUpdateStartsInTheFollowingFrame) {
  GameObject::Create("spawner")->AddComponent<Spawner>(&log);
  Frame();  // Spawner starts and spawns b
  EXPECT_EQ(log.Joined(), "b.Awake b.OnEnable");
  Frame();
  EXPECT_EQ(log.Joined(), "b.Awake b.OnEnable b.Start b.Update");
}

TEST_F(Lifecycle, ComponentOnInactiveObjectAwakesOnlyWhenFirstActivated) {
  GameObject* go = GameObject::Create("a");
  // The object is switched off before the component is added, so even Awake has to wait for the
  // activation.
  go->SetActive(false);
  go->AddComponent<Recorder>(&log, "a");
  Frame();
  EXPECT_TRUE(log.calls.empty());
  go->SetActive(true);
  EXPECT_EQ(log.Joined(), "a.Awake a.OnEnable");
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(log.Joined(), "a.Awake a.OnEnable a.OnDisable a.OnEnable");
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheWholeSubtreeAndReactivationEnablesIt) {
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid", &root->transform());
  GameObject* leaf = GameObject::Create("leaf", &mid->transform());
  root->AddComponent<Recorder>(&log, "r");
  mid->AddComponent<Recorder>(&log, "m");
  auto* l = leaf->AddComponent<Recorder>(&log, "l");
  l->SetEnabled(false);  // a disabled component gets neither OnDisable nor OnEnable
  log.Clear();
  root->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  // activeSelf is the object's own flag and stays set; activeInHierarchy also depends on the
  // ancestors.
  EXPECT_TRUE(leaf->activeSelf());
  EXPECT_EQ(log.Joined(), "r.OnDisable m.OnDisable");
  Frame();
  EXPECT_EQ(log.Joined(), "r.OnDisable m.OnDisable") << "inactive objects are not updated";
  log.Clear();
  root->SetActive(true);
  EXPECT_EQ(log.Joined(), "r.OnEnable m.OnEnable");
}

TEST_F(Lifecycle, ChildInactiveItselfStaysInactiveWhenParentReactivates) {
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child", &root->transform());
  child->AddComponent<Recorder>(&log, "c");
  // The child's own flag is now off, so switching the root off and on again must add nothing to
  // the log.
  child->SetActive(false);
  root->SetActive(false);
  root->SetActive(true);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(log.Joined(), "c.Awake c.OnEnable c.OnDisable");
}

TEST_F(Lifecycle, DisabledComponentIsNotUpdatedAndStartsWhenEnabled) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>(&log, "a");
  // Disabled before its first frame, so Start is still owed and comes after the later OnEnable.
  r->SetEnabled(false);
  Frame();
  EXPECT_EQ(log.Joined(), "a.Awake a.OnEnable a.OnDisable");
  log.Clear();
  r->SetEnabled(true);
  Frame();
  EXPECT_EQ(log.Joined(), "a.OnEnable a.Start a.Update");
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndDestroyImmediateIsNot) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  a->AddComponent<Recorder>(&log, "a");
  b->AddComponent<Recorder>(&log, "b");
  Ref<GameObject> ra(a), rb(b);
  Frame();
  log.Clear();
  Destroy(a);
  EXPECT_TRUE(ra) << "still there until the end of the frame";
  DestroyImmediate(b);
  EXPECT_FALSE(rb);
  EXPECT_EQ(log.Joined(), "b.OnDisable b.OnDestroy");
  Frame();
  EXPECT_FALSE(ra);
  // The object marked for destruction still takes part in this frame: its Update runs before
  // OnDisable and OnDestroy.
  EXPECT_EQ(log.Joined(), "b.OnDisable b.OnDestroy a.Update a.OnDisable a.OnDestroy");
}

TEST_F(Lifecycle, DestroyingAParentDestroysItsChildren) {
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child", &root->transform());
  child->AddComponent<Recorder>(&log, "c");
  Ref<GameObject> rc(child);
  Ref<Recorder> comp(child->GetComponent<Recorder>());
  Frame();
  log.Clear();
  Destroy(root);
  Frame();
  EXPECT_FALSE(rc);
  EXPECT_FALSE(comp);
  EXPECT_EQ(log.Joined(), "c.Update c.OnDisable c.OnDestroy");
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>(&log, "a");
  // The destruction is requested before the first frame, yet Start and Update still run, because
  // the removal waits for the end of that frame.
  Destroy(r);
  Frame();
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(log.Joined(), "a.Awake a.OnEnable a.Start a.Update a.OnDisable a.OnDestroy");
}

TEST_F(Lifecycle, DelayedDestroyWaitsForGameTime) {
  Ref<GameObject> go(GameObject::Create("a"));
  Destroy(go.get(), 0.5f);
  // Twenty frames make about 0.33 s, short of the 0.5 s delay; twenty more make about 0.67 s.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_TRUE(go);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FALSE(go);
}

struct SelfDestroyer : Behaviour {
  void Awake() override { DestroyImmediate(&gameObject()); }
};

TEST_F(Lifecycle, AwakeThatDestroysItsObjectAtOnceIsSafe) {
  // On an active object (AddComponent) and when an inactive tree is activated.
  Ref<GameObject> a(GameObject::Create("a"));
  // The object is gone by the time AddComponent returns, so only the Ref is looked at afterwards.
  a->AddComponent<SelfDestroyer>();
  EXPECT_FALSE(a);

  GameObject* root = GameObject::Create("root");
  root->SetActive(false);
  GameObject* first = GameObject::Create("first", &root->transform());
  // The parent is inactive, so Awake, and with it the destruction, happens during the activation
  // of root, while its children are being walked.
  first->AddComponent<SelfDestroyer>();
  GameObject* second = GameObject::Create("second", &root->transform());
  second->AddComponent<Recorder>(&log, "s");
  Ref<GameObject> rf(first);
  root->SetActive(true);
  EXPECT_FALSE(rf);
  EXPECT_EQ(log.Joined(), "s.Awake s.OnEnable") << "siblings after the destroyed one still activate";
}

TEST_F(Lifecycle, FrameOrderRunsFixedUpdateThenUpdateThenLateUpdate) {
  auto* r = GameObject::Create("a")->AddComponent<Recorder>(&log, "a");
  // FixedUpdate and LateUpdate are logged only on request, which keeps the other tests' expected
  // texts short.
  r->logFixed = r->logLate = true;
  world.Frame(0);  // Start only
  log.Clear();
  world.Frame(0.02f);
  EXPECT_EQ(log.Joined(), "a.FixedUpdate a.Update a.LateUpdate");
  log.Clear();
  world.Frame(0.045f);  // two fixed steps fit
  EXPECT_EQ(log.Joined(), "a.FixedUpdate a.FixedUpdate a.Update a.LateUpdate");
}

TEST_F(Lifecycle, TimeScaleZeroStopsFixedStepsButNotFrames) {
  auto* r = GameObject::Create("a")->AddComponent<Recorder>(&log, "a");
  r->logFixed = true;
  Time::SetTimeScale(0);
  Frame();
  // The frame before this took care of Start, so the ten entries are one Update per frame and no
  // FixedUpdate.
  log.Clear();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(log.calls.size(), 10u);
  EXPECT_FLOAT_EQ(Time::time(), 0.f);
  // One frame before the log was cleared and ten after it: eleven frames of unscaled time.
  EXPECT_NEAR(Time::unscaledTime(), 11.f / 60.f, 1e-5);
  Time::SetTimeScale(1);
}

}  // namespace
}  // namespace zen::test
