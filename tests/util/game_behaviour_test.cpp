/*
 * Tests the static scene helpers of GameBehaviour, the Colors conversions and the Singleton
 * lookup. The hierarchy tests share one small tree in which the same name occurs at two depths, so
 * the result shows the order of the walk and where it stops. The other tests build what they need
 * themselves.
 */
#include "util/game_behaviour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/random.h"
#include "platform/scene/world.h"
#include "util/colors.h"
#include "util/singleton.h"

namespace {

using zen::GameObject;
using zen::Vec3;

// Height is left out of the direction: a target at (-2, 7, 0) gives the same yaw of -90 as one at
// (-2, 0, 0), and the forward vector stays level. With no horizontal distance left the yaw is 0.
TEST(GameBehaviourLookAt, FacesTheTargetInTheGroundPlane) {
  struct Case {
    Vec3 from, to;
    float yaw;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 5}, 0},    {{0, 0, 0}, {3, 0, 0}, 90}, {{1, 0, 1}, {1, 0, -4}, 180},
      {{0, 0, 0}, {-2, 7, 0}, -90}, {{2, 5, 2}, {2, -9, 2}, 0},  // straight below: angle 0
  };
  for (const Case& c : cases) {
    zen::Quat q = GameBehaviour::LookAt(c.from, c.to);
    EXPECT_NEAR(zen::Angle(q, zen::Quat::Euler(0, c.yaw, 0)), 0.f, 0.05f) << c.yaw;
    Vec3 fwd = q * Vec3::Forward();
    EXPECT_NEAR(fwd.y, 0.f, 1e-6f);
  }
}

// root
//  ├─ a
//  │   └─ a1
//  ├─ b
//  │   ├─ b1
//  │   │   └─ hand      (deep match in a later sibling)
//  │   └─ hand          (second match)
//  └─ c
class HierarchyTest : public ::testing::Test {
 protected:
  GameObject* Make(const char* name, GameObject* parent) {
    return GameObject::Create(name, parent ? &parent->transform() : nullptr);
  }
  // Creation order is sibling order, and the expected results depend on it: b1 must come before
  // b's own hand, and b before c.
  void SetUp() override {
    root = Make("root", nullptr);
    a = Make("a", root);
    Make("a1", a);
    b = Make("b", root);
    b1 = Make("b1", b);
    deepHand = Make("hand", b1);
    hand = Make("hand", b);
    c = Make("c", root);
  }
  zen::World world;
  GameObject *root, *a, *b, *b1, *deepHand, *hand, *c;
};

TEST_F(HierarchyTest, GetChildTransformSearchesDepthFirst) {
  // The hand under b1 wins although the other one is nearer to the root, because b1's whole
  // subtree is searched before b's next child.
  EXPECT_EQ(GameBehaviour::GetChildTransform(root->transform(), "hand"), &deepHand->transform());
  EXPECT_EQ(GameBehaviour::GetChildTransform(root->transform(), "c"), &c->transform());
  EXPECT_EQ(GameBehaviour::GetChildTransform(root->transform(), "root"), nullptr);  // below the root only
  EXPECT_EQ(GameBehaviour::GetChildTransform(root->transform(), "nobody"), nullptr);
}

TEST_F(HierarchyTest, GetTransformCallsBackOncePerMatchOnTheWalk) {
  std::vector<zen::Transform*> found;
  GameBehaviour::GetTransform(root->transform(), "hand", [&](zen::Transform& t) { found.push_back(&t); });
  // b1's match ends b1's level; the walk then goes on in b and finds the second hand.
  EXPECT_EQ(found, (std::vector<zen::Transform*>{&deepHand->transform(), &hand->transform()}));

  found.clear();
  GameBehaviour::GetTransform(root->transform(), "b", [&](zen::Transform& t) { found.push_back(&t); });
  EXPECT_EQ(found, (std::vector<zen::Transform*>{&b->transform()}));  // c, after b, is not visited

  int calls = 0;
  GameBehaviour::GetTransform(root->transform(), "nobody", [&](zen::Transform&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

// The result follows child order, a before c, and the tag must match in case.
TEST_F(HierarchyTest, FindGameObjectsWithTagInChildTakesDirectChildrenOnly) {
  a->SetTag("Enemy");
  c->SetTag("Enemy");
  b1->SetTag("Enemy");  // grandchild: not taken
  EXPECT_EQ(GameBehaviour::FindGameObjectsWithTagInChild(*root, "Enemy"), (std::vector<GameObject*>{a, c}));
  EXPECT_TRUE(GameBehaviour::FindGameObjectsWithTagInChild(*root, "enemy").empty());
}

TEST(GameBehaviourRandom, UniqueRandomNumberNeverRepeats) {
  zen::Random::InitState(3);
  std::vector<int> list{2};
  // Each call adds its draw to the list passed in, so with 2 already there four calls use up the
  // rest of 0 to 4. The order depends on the seed, hence the sorted copy.
  for (int i = 0; i < 4; ++i) GameBehaviour::UniqueRandomNumber(5, list);
  std::vector<int> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
  zen::Log::SetEcho(false);
  EXPECT_EQ(GameBehaviour::UniqueRandomNumber(5, list), -1);  // all used: refused, not an endless draw
  zen::Log::SetEcho(true);
}

TEST(ColorsTest, ChannelsFrom255) {
  // Channels are divided by 255, so 51 becomes 0.2.
  EXPECT_EQ(Colors::RGBA(255, 0, 51, 255), (zen::Color{1, 0, 0.2f, 1}));
  EXPECT_EQ(Colors::RGB(0, 255, 0), (zen::Color{0, 1, 0, 1}));
  EXPECT_EQ(Colors::Alpha({0.1f, 0.2f, 0.3f, 1}, 0), (zen::Color{0.1f, 0.2f, 0.3f, 0}));
}

class Referee : public Singleton<Referee> {};

TEST(SingletonTest, FindsCachesAndForgetsADestroyedInstance) {
  zen::World world;
  zen::Log::SetEcho(false);
  // Empties the log so that the two checks below can be met only by messages from this test. The
  // message is checked in two pieces, which leaves the text between them open.
  zen::Log::Clear();
  EXPECT_EQ(Referee::Instance(), nullptr);
  EXPECT_TRUE(zen::Log::Contains("An instance of "));
  EXPECT_TRUE(zen::Log::Contains("Referee is needed in the scene, but there is none."));
  zen::Log::SetEcho(true);

  GameObject* first = GameObject::Create("first");
  Referee* r1 = first->AddComponent<Referee>();
  EXPECT_EQ(Referee::Instance(), r1);
  Referee* r2 = GameObject::Create("second")->AddComponent<Referee>();
  // A second instance does not replace the one already found.
  EXPECT_EQ(Referee::Instance(), r1);
  // Takes effect at once, without a frame in between, so the next lookup must notice that its
  // cached instance is gone and search again.
  zen::DestroyImmediate(first);
  EXPECT_EQ(Referee::Instance(), r2);
}

}  // namespace
