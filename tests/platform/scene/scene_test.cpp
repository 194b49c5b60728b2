// Scene loads, survivors, the clock and the random generator.
#include <gtest/gtest.h>

#include "platform/scene/random.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/time.h"
#include "recorder.h"

namespace zen::test {
namespace {

struct SceneListener : Behaviour {
  int loads = 0;
  // OnSceneLoaded is no override; it is reached through the name registered here, so the string
  // must match the message that is sent.
  static void RegisterMessages(MessageTable& t) { t.Add("OnSceneLoaded", &SceneListener::OnSceneLoaded); }
  void OnSceneLoaded() { ++loads; }
};

TEST(SceneLoad, TakesEffectAtTheEndOfTheFrameAndKeepsSurvivors) {
  Time::Reset();
  CallLog log;
  World w;
  int builds = 0;
  // The builder numbers the levels, so the log can tell the old level1 from the new level2. It
  // captures locals by reference, which must stay valid as long as scenes are loaded.
  w.SetSceneBuilder(0, [&](World&) {
    ++builds;
    GameObject::Create("level")->AddComponent<Recorder>(&log, "level" + std::to_string(builds));
  });
  // This first build happens before the listeners exist, so they count only the later load.
  w.LoadSceneImmediate(0);
  GameObject* keeper = GameObject::Create("keeper");
  GameObject* keptChild = GameObject::Create("keptChild", &keeper->transform());
  auto* listener = keeper->AddComponent<SceneListener>();
  auto* childListener = keptChild->AddComponent<SceneListener>();
  // Only the root is marked, yet the child's listener must survive with it.
  DontDestroyOnLoad(keeper);
  w.Frame(0.016f);
  // A Ref turns false when its object is destroyed, so it can be tested after the load where a raw
  // pointer would dangle.
  Ref<GameObject> oldLevel(GameObject::Find("level"));
  log.Clear();

  SceneManager::LoadScene(0);
  SceneManager::LoadScene(0);  // a second request while one is pending is dropped
  EXPECT_TRUE(oldLevel) << "nothing happens before the end of the frame";
  w.Frame(0.016f);
  EXPECT_FALSE(oldLevel);
  EXPECT_EQ(builds, 2);
  // The old level still gets its Update in the load frame and is torn down before the new one is
  // built. level2 has no Start entry because it has not started by the end of that frame.
  EXPECT_EQ(log.Joined(), "level1.Update level1.OnDisable level1.OnDestroy level2.Awake level2.OnEnable");
  EXPECT_EQ(listener->loads, 1);
  EXPECT_EQ(childListener->loads, 1);
  EXPECT_NE(GameObject::Find("keeper"), nullptr);
  EXPECT_EQ(w.activeSceneIndex(), 0);
}

TEST(SceneLoad, UnknownSceneIsRefused) {
  World w;
  Log::SetEcho(false);
  // No builder was set for index 3, so the request must not stay pending.
  w.LoadScene(3);
  Log::SetEcho(true);
  EXPECT_FALSE(w.isSceneLoadPending());
}

TEST(RandomGen, SeededRunsRepeatAndRangesHonourTheirBounds) {
  Random::InitState(42);
  std::vector<int> first;
  for (int i = 0; i < 100; ++i) first.push_back(Random::Range(0, 1000));
  Random::InitState(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Range(0, 1000), first[size_t(i)]);

  bool sawLow = false, sawTop = false;
  // The draws continue from the seed set above, so this loop sees the same values on every run.
  // With three possible values, 10000 draws are ample to hit both ends.
  for (int i = 0; i < 10000; ++i) {
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the upper bound of an integer range is excluded";
    float f = Random::Range(-1.f, 1.f);
    ASSERT_GE(f, -1.f);
    ASSERT_LE(f, 1.f);
    sawLow |= v == 0;
    sawTop |= v == 2;
  }
  EXPECT_TRUE(sawLow && sawTop);
  EXPECT_EQ(Random::Range(5, 5), 5);
  // An empty or reversed range yields its first argument.
  EXPECT_EQ(Random::Range(5, 2), 5);
  EXPECT_LE(Random::insideUnitSphere().Length(), 1.f);
}

TEST(Clock, DeltaIsClampedAndFixedTimeFollowsScaledTime) {
  Time::Reset();
  World w;
  w.Frame(5.f);  // a hitch is clamped so physics does not spiral
  EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 5.f);
  // fixedTime advances in whole steps and may trail time(), hence the wide tolerance.
  EXPECT_NEAR(Time::fixedTime(), Time::time(), 0.02f);
  EXPECT_EQ(Time::frameCount(), 1);
}

}  // namespace
}  // namespace zen::test

namespace zen::test {
namespace {

struct LateSystem : Subsystem {
  int frames = 0;
  void FrameEnd() override { ++frames; }
};
struct EagerSystem : Subsystem {
  World* w = nullptr;
  // Runs in every frame, but only the first call adds the system; later calls find it. The
  // addition happens while the world is still calling its subsystems.
  void AfterUpdate() override { w->GetOrAddSubsystem<LateSystem>(); }
};

TEST(Subsystems, OneAddedFromInsideAHookJoinsSafelyAndIsFoundAtOnce) {
  World w;
  // AfterUpdate dereferences w, so it must be set before the first frame.
  w.GetOrAddSubsystem<EagerSystem>().w = &w;
  w.Frame(0.016f);
  ASSERT_NE(w.GetSubsystem<LateSystem>(), nullptr);
  w.Frame(0.016f);
  // The added system may or may not take part in the frame that added it, so both 1 and 2 pass.
  EXPECT_GE(w.GetSubsystem<LateSystem>()->frames, 1);
}

}  // namespace
}  // namespace zen::test
