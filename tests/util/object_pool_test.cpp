/*
 * Tests ObjectPool on two templates with two preloaded instances each. An instance counts as idle
 * while it is inactive: Pool hands out an idle one of the wanted template and adds a new one when
 * there is none, and the caller marks it busy by activating it. The list keeps the instances in
 * template order, so the tests can name them by index.
 */
#include "util/object_pool.h"

#include <gtest/gtest.h>

#include "platform/scene/world.h"
#include "util/effect_controller.h"

namespace {

using zen::GameObject;

// A pool of two templates with two instances each.
class ObjectPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    blast = GameObject::Create("Blast");
    smoke = GameObject::Create("Smoke");
    blast->SetActive(false);
    smoke->SetActive(false);
    GameObject* go = GameObject::Create("Pool");
    go->SetActive(false);  // scene-set fields go in before the pool wakes
    pool = go->AddComponent<ObjectPool>();
    // The order fixes the indices used below: Pool(1) means smoke, and the list holds the blasts
    // at 0 and 1 and the smokes at 2 and 3.
    pool->prefabs = {blast, smoke};
    pool->noOfPreloadObjects = 2;
    // Waking the pool is what preloads it, here 2 * 2 = 4 instances; fields set after this line
    // would come too late for that.
    go->SetActive(true);
  }
  zen::World world;
  GameObject* blast = nullptr;
  GameObject* smoke = nullptr;
  ObjectPool* pool = nullptr;
};

TEST_F(ObjectPoolTest, PreloadsInactiveNamedChildrenPerTemplate) {
  // Stops the test on a wrong count, as the loop indexes the list up to 3.
  ASSERT_EQ(pool->count, 4);
  const char* names[] = {"Blast", "Blast", "Smoke", "Smoke"};
  for (int i = 0; i < 4; ++i) {
    GameObject* go = pool->list[size_t(i)].get();
    EXPECT_EQ(go->name(), names[i]);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->transform().parent(), &pool->transform());
  }
}

TEST_F(ObjectPoolTest, HandsOutOnlyIdleInstancesOfTheRightTemplate) {
  GameObject* s1 = pool->Pool(smoke);
  EXPECT_EQ(s1, pool->list[2].get());
  EXPECT_FALSE(s1->activeSelf());  // returned inactive; the caller activates it
  // Without this the instance would still be idle and the next request could return it again.
  s1->SetActive(true);
  GameObject* s2 = pool->Pool(1);
  EXPECT_EQ(s2, pool->list[3].get());
  s2->SetActive(true);

  // Both smokes busy while both blasts are idle: a new smoke, never a blast.
  GameObject* s3 = pool->Pool(smoke);
  EXPECT_EQ(s3->name(), "Smoke");
  EXPECT_EQ(pool->count, 5);
  EXPECT_EQ(pool->list.back().get(), s3);

  s1->SetActive(false);  // finished effects return to the pool
  EXPECT_EQ(pool->Pool(smoke), s1);
  EXPECT_EQ(pool->PoolFirstPrefab()->name(), "Blast");
}

TEST_F(ObjectPoolTest, RemoveAndDestroy) {
  // Has a template's name but is not in the list, so removal has to go by the object and not by
  // its name.
  GameObject* stranger = GameObject::Create("Blast");
  pool->Remove(stranger);
  EXPECT_EQ(pool->count, 4);

  GameObject* first = pool->list[0].get();
  pool->Remove(first);
  EXPECT_EQ(pool->count, 3);
  EXPECT_NE(pool->Pool(blast), first);

  // A Ref instead of a plain pointer, because it can still be asked after the object is gone. The
  // count drops at once, while the object itself is checked after a frame.
  zen::Ref<GameObject> gone = pool->list[0].get();
  pool->DestroyObject(gone.get());
  EXPECT_EQ(pool->count, 2);
  world.Frame(0.02f);
  EXPECT_FALSE(gone);

  pool->DestroyObjects();
  EXPECT_EQ(pool->count, 0);
  EXPECT_TRUE(pool->list.empty());
}

TEST_F(ObjectPoolTest, PoolThatWasNeverPreloadedRefuses) {
  GameObject* go = GameObject::Create("Lazy");
  go->SetActive(false);
  auto* lazy = go->AddComponent<ObjectPool>();
  lazy->autoPreload = false;
  lazy->prefabs = {blast};
  go->SetActive(true);
  zen::Log::SetEcho(false);
  EXPECT_EQ(lazy->Pool(blast), nullptr);
  zen::Log::SetEcho(true);
  lazy->PreloadObjects();
  // One template with the default number of preloaded objects, which this test leaves unchanged.
  EXPECT_EQ(lazy->count, 20);
  EXPECT_NE(lazy->Pool(blast), nullptr);
}

TEST_F(ObjectPoolTest, PoolRandomlyDrawsAmongTemplates) {
  bool sawBlast = false, sawSmoke = false;
  // No instance is activated, so idle ones remain for each draw. With even odds, 64 draws would
  // miss one of the two templates about twice in 2^64 runs.
  for (int i = 0; i < 64; ++i) {
    GameObject* go = pool->PoolRandomly();
    sawBlast |= go->name() == "Blast";
    sawSmoke |= go->name() == "Smoke";
  }
  EXPECT_TRUE(sawBlast && sawSmoke);
}

TEST_F(ObjectPoolTest, EffectControllerReachesThePool) {
  auto* effects = GameObject::Create("Effects")->AddComponent<EffectController>();
  effects->pool = pool;
  EXPECT_EQ(effects->pool->PoolFirstPrefab()->name(), "Blast");
}

}  // namespace
