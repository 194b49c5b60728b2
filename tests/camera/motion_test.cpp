// The gesture and motion parts: swipe directions and thresholds, the back-and-forth mover, the
// spinners and the endless floor with its settle reports.
#include "camera/motion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/infinity_floor.h"
#include "camera/swipe_gesture.h"
#include "platform/input/input_feed.h"
#include "platform/input/input_system.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

namespace {

constexpr float kDt = 1 / 60.f;

class SwipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zen::Time::Reset();
    w.GetOrAddSubsystem<zen::InputSystem>();
    swipe = zen::GameObject::Create("Swipe")->AddComponent<SwipeGesture>();
    SwipeGesture::OnSwipe.Clear();
    SwipeGesture::OnSwipe.Add([this](const std::string& d, zen::Vec3 r, zen::Vec3 p) {
      dirs.push_back(d);
      rot = r;
      player = p;
    });
    w.Frame(kDt);
  }
  void TearDown() override { SwipeGesture::OnSwipe.Clear(); }
  // A drag from `a` to `b` released after `frames` frames of holding.
  void Drag(zen::Vec2 a, zen::Vec2 b, int frames) {
    zen::InputFeed::PointerDown(a.x, a.y);
    w.Frame(kDt);
    for (int i = 1; i < frames; ++i) w.Frame(kDt);
    zen::InputFeed::PointerMove(b.x, b.y);
    zen::InputFeed::PointerUp(b.x, b.y);
    w.Frame(kDt);
  }
  zen::World w;
  SwipeGesture* swipe = nullptr;
  std::vector<std::string> dirs;
  zen::Vec3 rot, player;
};

struct SwipeCase {
  zen::Vec2 vector;
  const char* direction;  // "" for no swipe
  zen::Vec3 rotation, playerRotation;
};

class SwipeDirections : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(SwipeDirections, EachConeGivesItsWordAndVectors) {
  SwipeGesture::OnSwipe.Clear();
  std::string got;
  zen::Vec3 r, p;
  SwipeGesture::OnSwipe.Add([&](const std::string& d, zen::Vec3 a, zen::Vec3 b) {
    got = d;
    r = a;
    p = b;
  });
  zen::World w;
  SwipeGesture* s = zen::GameObject::Create("S")->AddComponent<SwipeGesture>();
  const SwipeCase& c = GetParam();
  EXPECT_EQ(s->CheckForSwipe(1000, c.vector), c.direction);
  EXPECT_EQ(got, c.direction);
  if (*c.direction) {
    EXPECT_EQ(r, c.rotation);
    EXPECT_EQ(p, c.playerRotation);
  }
  SwipeGesture::OnSwipe.Clear();
}

INSTANTIATE_TEST_SUITE_P(
    Cones, SwipeDirections,
    ::testing::Values(SwipeCase{{100, 0}, "right", {0, 0, -90}, {0, 0, -90}},
                      SwipeCase{{-100, 10}, "left", {0, 0, 90}, {0, 0, 90}},
                      SwipeCase{{10, 100}, "up", {90, 0, 0}, {0, 0, 0}},
                      SwipeCase{{-10, -100}, "down", {-90, 0, 0}, {0, 0, 180}},
                      // Just inside the right cone, and exactly on the diagonal (no cone holds it).
                      SwipeCase{{100, 99}, "right", {0, 0, -90}, {0, 0, -90}},
                      SwipeCase{{100, 100}, "", {}, {}}, SwipeCase{{-100, -100}, "", {}, {}}));

TEST_F(SwipeTest, AQuickDragIsASwipeAndASlowOrShortOneIsNot) {
  Drag({100, 500}, {400, 500}, 6);  // 300 px in 0.1 s: 3000 px/s
  ASSERT_EQ(dirs, std::vector<std::string>{"right"});
  EXPECT_EQ(swipe->startPos, (zen::Vec2{100, 500}));
  EXPECT_EQ(swipe->endPos, (zen::Vec2{400, 500}));
  Drag({100, 500}, {400, 500}, 60);  // 300 px/s: too slow
  Drag({100, 500}, {115, 500}, 1);   // 15 px: too short however fast
  EXPECT_EQ(dirs.size(), 1u);
  // Thresholds are strict: exactly the minimum speed or length is no swipe.
  EXPECT_EQ(swipe->CheckForSwipe(500, {100, 0}), "");
  EXPECT_EQ(swipe->CheckForSwipe(600, {20, 0}), "");
}

TEST_F(SwipeTest, WithoutAListenerInputIsIgnored) {
  SwipeGesture::OnSwipe.Clear();
  Drag({100, 500}, {400, 500}, 6);
  EXPECT_EQ(swipe->startPos, (zen::Vec2{}));
  EXPECT_EQ(swipe->endPos, (zen::Vec2{}));
}

TEST(XMoveTest, TurnsAtBothEndsAndTheLowerTestWinsWhenBothHold) {
  zen::World w;
  zen::Time::Reset();
  zen::GameObject* go = zen::GameObject::Create("Cloud");
  XMove* m = go->AddComponent<XMove>();
  m->randomDirection = false;
  m->minX = -1;
  m->maxX = 1;
  m->moveDuration = 0.5f;  // two units per second
  float lo = 0, hi = 0;
  for (int i = 0; i < 600; ++i) {
    w.Frame(kDt);
    lo = std::min(lo, go->transform().localPosition().x);
    hi = std::max(hi, go->transform().localPosition().x);
  }
  EXPECT_NEAR(hi, 1, 0.04f);
  EXPECT_NEAR(lo, -1, 0.04f);
  // Turning points that cross: the object stays at them, heading right.
  m->minX = 5;
  m->maxX = 0;
  w.Frame(kDt);
  EXPECT_EQ(m->moveDirection, 1);
}

TEST(XMoveTest, RandomStartGoesLeftAboutOneTimeInFive) {
  zen::World w;
  int left = 0;
  for (int i = 0; i < 500; ++i) {
    XMove* m = zen::GameObject::Create("M")->AddComponent<XMove>();
    m->minX = -10;  // far turning points, so the first frame's move keeps the drawn direction
    m->maxX = 10;
    w.Frame(kDt);
    left += m->moveDirection == -1;
  }
  EXPECT_GT(left, 60);
  EXPECT_LT(left, 140);
}

TEST(SpinnerTest, EachTurnsAboutItsAxisInItsSpace) {
  zen::World w;
  zen::Time::Reset();
  // A parent tilted 90 degrees about x makes own and world axes differ.
  zen::GameObject* parent = zen::GameObject::Create("Parent");
  parent->transform().SetEulerAngles({90, 0, 0});
  auto spin = [&](auto* c) {
    c->rotationSpeed = 90;
    return c;
  };
  zen::GameObject* y = zen::GameObject::Create("Y", &parent->transform());
  spin(y->AddComponent<YRotation>());
  zen::GameObject* zs = zen::GameObject::Create("ZSelf", &parent->transform());
  spin(zs->AddComponent<ZRotation>())->isSelf = true;
  zen::GameObject* zw = zen::GameObject::Create("ZWorld", &parent->transform());
  spin(zw->AddComponent<ZRotation>());
  zen::GameObject* x = zen::GameObject::Create("X", &parent->transform());
  spin(x->AddComponent<XRotation>());
  zen::GameObject* simple = zen::GameObject::Create("Simple", &parent->transform());
  spin(simple->AddComponent<SimpleRotation>());
  for (int i = 0; i < 60; ++i) w.Frame(kDt);  // one second: a quarter turn
  auto near = [](zen::Vec3 a, zen::Vec3 b) { return zen::Distance(a, b) < 1e-3f; };
  // The world-space spinners keep the world axis fixed; the own-space ones keep their own axis.
  EXPECT_TRUE(
      near(y->transform().rotation() * zen::Vec3::Up(),
           zen::Quat::AngleAxis(90, zen::Vec3::Up()) * parent->transform().rotation() * zen::Vec3::Up()));
  EXPECT_TRUE(near(zs->transform().forward(), parent->transform().forward()));
  EXPECT_TRUE(near(simple->transform().forward(), parent->transform().forward()));
  EXPECT_TRUE(near(x->transform().right(), parent->transform().right()));
  // Turning about the world forward moves the object's own forward (which is world down here).
  EXPECT_FALSE(near(zw->transform().forward(), parent->transform().forward()));
  EXPECT_TRUE(near(zw->transform().rotation() * zen::Vec3::Forward(),
                   zen::Quat::AngleAxis(90, zen::Vec3::Forward()) * parent->transform().forward()));
}

TEST(BillboardTest, FacesTheMainCameraUpsideDown) {
  zen::World w;
  zen::GameObject* cam = zen::GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<zen::Camera>();
  cam->transform().SetPosition({0, 0, -10});
  zen::GameObject* sign = zen::GameObject::Create("Sign");
  sign->AddComponent<Billboard>();
  w.Frame(kDt);
  EXPECT_LT(zen::Distance(sign->transform().forward(), {0, 0, -1}), 1e-4f);
  EXPECT_LT(zen::Distance(sign->transform().up(), {0, -1, 0}), 1e-4f);
}

class FloorTest : public ::testing::Test {
 protected:
  static constexpr float S = 10;
  void SetUp() override {
    zen::Time::Reset();
    InfinityView::OnChange.Clear();
    InfinityView::OnChange.Add([this](InfinityView* v) { changes.push_back(v); });
    player = zen::GameObject::Create("Player");
    player->transform().SetPosition({5, 0, 5});
    zen::GameObject* go = zen::GameObject::Create("Floor");
    go->SetActive(false);
    floor = go->AddComponent<InfinityFloor>();
    floor->size = S;
    floor->PlayerObject = player;
    for (int i = 0; i < 9; ++i) {
      zen::GameObject* t = zen::GameObject::Create("Tile" + std::to_string(i));
      tiles[i] = t->AddComponent<InfinityView>();
      floor->floorViews[size_t(i)] = tiles[i];
    }
    // The centre tile's minimum corner at the origin; the others wherever they are laid out.
    tiles[4]->transform().SetPosition({0, 0, 0});
    go->SetActive(true);
  }
  void TearDown() override { InfinityView::OnChange.Clear(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Frame(0.02f);
  }
  zen::Vec3 Pos(int i) { return tiles[i]->transform().position(); }
  zen::World w;
  zen::GameObject* player = nullptr;
  InfinityFloor* floor = nullptr;
  InfinityView* tiles[9]{};
  std::vector<InfinityView*> changes;
};

TEST_F(FloorTest, LaysOutAroundTheCentreAndStaysWhileTheObjectIsInside) {
  Frames(1);
  EXPECT_EQ(Pos(0), (zen::Vec3{-S, 0, S}));
  EXPECT_EQ(Pos(2), (zen::Vec3{-S, 0, -S}));
  EXPECT_EQ(Pos(7), (zen::Vec3{S, 0, 0}));
  for (float x : {0.5f, 9.5f, 3.f}) {
    player->transform().SetPosition({x, 0, 9});
    Frames(1);
    EXPECT_EQ(floor->At(1, 1), tiles[4]);
  }
  EXPECT_EQ(Pos(0), (zen::Vec3{-S, 0, S}));
}

TEST_F(FloorTest, SteppingIntoTheTileAtGreaterXMakesItTheCentreAndWrapsTheLowestRow) {
  Frames(1);
  player->transform().SetPosition({15, 0, 5});  // inside tile 7, grid [2, 1]
  Frames(1);
  EXPECT_EQ(floor->At(1, 1), tiles[7]);
  EXPECT_EQ(floor->At(0, 1), tiles[4]);
  // The old row 0 (lowest x) now stands beyond the new centre at greater x, columns kept.
  EXPECT_EQ(floor->At(2, 0), tiles[0]);
  EXPECT_EQ(floor->At(2, 1), tiles[1]);
  EXPECT_EQ(floor->At(2, 2), tiles[2]);
  EXPECT_EQ(Pos(0), (zen::Vec3{2 * S, 0, S}));
  EXPECT_EQ(Pos(1), (zen::Vec3{2 * S, 0, 0}));
  EXPECT_EQ(Pos(2), (zen::Vec3{2 * S, 0, -S}));
  EXPECT_EQ(Pos(7), (zen::Vec3{S, 0, 0}));
}

TEST_F(FloorTest, AnObjectWalkingFarNeverLeavesTheFloor) {
  Frames(1);
  for (int i = 0; i < 400; ++i) {
    player->transform().SetPosition({5 + i * 0.37f, 0, 5 - i * 0.21f});
    Frames(1);
    zen::Vec3 c = floor->At(1, 1)->transform().position();
    zen::Vec3 p = player->transform().position();
    ASSERT_TRUE(c.x <= p.x && p.x <= c.x + S && c.z <= p.z && p.z <= c.z + S) << "step " << i;
  }
}

TEST_F(FloorTest, AMovedTileReportsOnceAfterItSettlesAndAStillOneNever) {
  Frames(30);  // the first layout has settled and reported
  changes.clear();
  player->transform().SetPosition({15, 0, 5});
  Frames(1);
  // 0.2 s to settle, at 0.02 s a frame: nothing after 10 frames, the reports in the 11th or 12th.
  Frames(9);
  EXPECT_TRUE(changes.empty());
  Frames(3);
  // Only the three wrapped tiles moved.
  ASSERT_EQ(changes.size(), 3u);
  for (InfinityView* v : changes) EXPECT_TRUE(v == tiles[0] || v == tiles[1] || v == tiles[2]);
  EXPECT_EQ(tiles[0]->currentVect, (zen::Vec3{2 * S, 0, S}));
  EXPECT_EQ(tiles[0]->lastVect, (zen::Vec3{-S, 0, S}));
  Frames(50);
  EXPECT_EQ(changes.size(), 3u);
}

}  // namespace
