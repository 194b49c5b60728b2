/*
 * Checks what raycasts, sphere casts and sphere overlaps report about box colliders under
 * different layer masks, trigger settings and distance limits. The shared scene is a row of 1 m
 * boxes along +x with 1 m gaps, so the object a query returns shows which filter was applied.
 * Queries normally run straight after the objects are created; simulation steps are taken only
 * where a trigger has to follow a moving parent.
 */
#include "physics_fixture.h"

namespace zen::test {
namespace {

using QueriesTest = PhysicsTest;

class RayScene : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // Along +x: a trigger at 2, a box on layer 9 at 4, a box on layer 0 at 6.
    trigger = Box("Trigger", {2, 0, 0}, {1, 1, 1}, true);
    layer9 = Box("Layer9", {4, 0, 0}, {1, 1, 1});
    layer9->SetLayer(9);
    plain = Box("Plain", {6, 0, 0}, {1, 1, 1});
  }
  // Returns the nearest object on the +x ray from the origin, or nullptr on a miss. With the
  // default UseGlobal the physics-wide trigger setting decides, and that setting starts out
  // ignoring triggers.
  GameObject* First(int mask, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                    float dist = 100) {
    RaycastHit hit;
    if (!Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, dist, mask, q)) return nullptr;
    return &hit.collider->gameObject();
  }
  GameObject *trigger, *layer9, *plain;
};

TEST_F(RayScene, HonoursTheLayerMask) {
  EXPECT_EQ(First(Physics::kAllLayers), layer9);
  EXPECT_EQ(First(~(1 << 9)), plain);
  EXPECT_EQ(First(1 << 9), layer9);
  EXPECT_EQ(First(1 << 5), nullptr);
}

TEST_F(RayScene, IgnoresTriggersUnlessAsked) {
  EXPECT_EQ(First(Physics::kAllLayers, QueryTriggerInteraction::Ignore), layer9);
  EXPECT_EQ(First(Physics::kAllLayers, QueryTriggerInteraction::Collide), trigger);
  // Changes what UseGlobal means: the same call that gave layer9 now gives the trigger, while an
  // explicit Ignore still overrides the setting.
  Physics::SetQueriesHitTriggers(true);
  EXPECT_EQ(First(Physics::kAllLayers), trigger);
  EXPECT_EQ(First(Physics::kAllLayers, QueryTriggerInteraction::Ignore), layer9);
}

TEST_F(RayScene, FindsATriggerThatIsNotListeningWhereItHasMoved) {
  // A blade between swings: out of the contact tests, still there for queries.
  auto* holder = GameObject::Create("Holder");
  holder->AddComponent<Rigidbody>()->SetKinematic(true);
  trigger->transform().SetParent(&holder->transform(), true);
  trigger->GetComponent<Collider>()->SetListensWhile([] { return false; });
  Steps(2);
  holder->transform().SetPosition({0, 0, 3});  // the trigger now stands at (2, 0, 3)
  Steps(2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 3}, {1, 0, 0}, hit, 100, Physics::kAllLayers,
                               QueryTriggerInteraction::Collide));
  EXPECT_EQ(&hit.collider->gameObject(), trigger);
  // The box centre is 2 m from the ray's origin and its near face half a metre closer, hence 1.5.
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  auto found = Physics::OverlapSphere({2, 0, 3}, 0.2f, Physics::kAllLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(&found[0]->gameObject(), trigger);
}

TEST_F(RayScene, ReportsPointNormalDistanceAndHonoursMaxDistance) {
  RaycastHit hit;
  // The direction has length 2 on purpose: the distance must still come out in metres, 6 - 0.5 =
  // 5.5, and not in multiples of the vector.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {2, 0, 0}, hit, 100, 1 << 0));
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 5.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.f, 1e-4f);
  EXPECT_EQ(hit.rigidbody, nullptr);
  // A limit of 5 ends half a metre short of the face at 5.5, and an infinite limit must be
  // accepted too.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 5.f, 1 << 0));
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, std::numeric_limits<float>::infinity(), 1 << 0));
}

TEST_F(RayScene, RaycastAllListsHitsNearestFirst) {
  auto hits =
      Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100, Physics::kAllLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(&hits[0].collider->gameObject(), trigger);
  EXPECT_EQ(&hits[1].collider->gameObject(), layer9);
  EXPECT_EQ(&hits[2].collider->gameObject(), plain);
}

TEST_F(RayScene, SphereCastHitsWhatTheRayMisses) {
  RaycastHit hit;
  // At y = 0.9 the ray passes 0.4 above the box top at 0.5; a sphere of radius 0.5 reaches down to
  // 0.4 and touches it.
  EXPECT_FALSE(Physics::Raycast({0, 0.9f, 0}, {1, 0, 0}, hit, 100, 1 << 0));
  ASSERT_TRUE(Physics::SphereCast({0, 0.9f, 0}, 0.5f, {1, 0, 0}, hit, 100, 1 << 0));
  EXPECT_EQ(&hit.collider->gameObject(), plain);
}

TEST_F(RayScene, OverlapSphereFindsCollidersInReach) {
  auto found = Physics::OverlapSphere({4, 0, 0}, 1.2f, Physics::kAllLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(&found[0]->gameObject(), layer9);
  // From x = 3 the sphere covers 1.8 to 4.2, reaching the trigger (ends at 2.5) and layer9 (starts
  // at 3.5) but not plain (starts at 5.5).
  found = Physics::OverlapSphere({3, 0, 0}, 1.2f, Physics::kAllLayers, QueryTriggerInteraction::Collide);
  EXPECT_EQ(found.size(), 2u);
  found = Physics::OverlapSphere({3, 0, 0}, 1.2f, Physics::kAllLayers, QueryTriggerInteraction::Ignore);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(&found[0]->gameObject(), layer9);
  EXPECT_TRUE(Physics::OverlapSphere({3, 0, 0}, 1.2f, 1 << 0).empty());
}

// No step runs between creating the box and casting the ray, so the query itself has to take in
// new colliders.
TEST_F(QueriesTest, QueriesSeeObjectsCreatedThisFrame) {
  Box("Late", {0, 0, 5}, {1, 1, 1});
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.f));
}

}  // namespace
}  // namespace zen::test
