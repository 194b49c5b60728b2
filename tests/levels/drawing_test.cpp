// Ink drawing through the real pointer path: point spacing, the two budgets, strokes that end
// while the finger is down, the drawing area and touches over the interface.
#include <algorithm>

#include "levels_fixture.h"
#include "platform/canvas/rect_transform.h"
#include "util/game_behaviour.h"

class DrawingTest : public LevelsFixture {};

TEST_F(DrawingTest, PointsAreAtLeastHalfAUnitApart) {
  zen::Prefs::SetInt("Level_key", 4);  // 15 ink in total, 15 on the swordsman's button
  StartPreGame();
  std::vector<zen::Vec3> path;
  for (int i = 0; i <= 40; ++i) path.push_back({-2 + i * 0.1f, 0, -1.5f});
  DrawStroke(path, false);
  const auto& pts = Drawing().touchPositions;
  ASSERT_GE(pts.size(), 7u);
  EXPECT_LE(pts.size(), 9u) << "4 units of path at 0.5 spacing";
  for (size_t i = 1; i < pts.size(); ++i) {
    float d = zen::Distance(pts[i], pts[i - 1]);
    EXPECT_GE(d, 0.5f);
    EXPECT_LT(d, 0.65f);
  }
  EXPECT_NEAR(pts[0].y, 0, 0.05f) << "points lie on the ground";
  EXPECT_EQ(Drawing().totalInkUsed, int(pts.size()));
  EXPECT_EQ(Button(0).currentInk, Button(0).maxInk - int(pts.size()));
}

TEST_F(DrawingTest, ATapMakesOneUnit) {
  StartPreGame();
  DrawStroke({{0, 0, -1}});
  EXPECT_EQ(Players().selfPlayers.size(), 1u);
  EXPECT_EQ(Drawing().totalInkUsed, 1);
  EXPECT_EQ(Players().steps.size(), 1u);
  EXPECT_TRUE(Players().selfPlayers[0]->self);
}

TEST_F(DrawingTest, SpendingTheTotalInkEndsTheStrokeWhileTheFingerIsDown) {
  StartPreGame();  // level 0: 4 ink in total
  DrawStroke(Row(8), false);
  EXPECT_EQ(Players().selfPlayers.size(), 4u) << "the units stand before the finger lifts";
  EXPECT_EQ(Drawing().totalInkUsed, 4);
  EXPECT_FALSE(Drawing().isDown);
  EXPECT_TRUE(Drawing().touchPositions.empty());
  zen::Vec2 s = ScreenOf({2, 0, -2});
  zen::InputFeed::PointerMove(s.x, s.y);
  Frame();
  zen::InputFeed::PointerUp(s.x, s.y);
  Frame();
  EXPECT_EQ(Players().selfPlayers.size(), 4u);
  EXPECT_EQ(Players().steps.size(), 1u);

  // A new press with the total spent shows the units-full message for a second.
  DrawStroke({{1, 0, -2}});
  EXPECT_TRUE(Drawing().unitFullMessage->activeSelf());
  EXPECT_EQ(Players().selfPlayers.size(), 4u);
  Run(1.1f);
  EXPECT_FALSE(Drawing().unitFullMessage->activeSelf());
}

TEST_F(DrawingTest, TheButtonsInkIsTheStrokeBudget) {
  zen::Prefs::SetInt("Level_key", 11);  // 34 ink in total, more than one button holds
  StartPreGame();
  int ink = Button(0).maxInk;
  ASSERT_FLOAT_EQ(Drawing().currentUnitMaxInk, float(ink));
  DrawStroke(Row(ink + 4, -2), false);
  EXPECT_EQ(int(Players().selfPlayers.size()), ink);
  EXPECT_EQ(Button(0).currentInk, 0);
  EXPECT_FLOAT_EQ(Drawing().currentUnitMaxInk, 0) << "re-armed with the emptied button";
  zen::InputFeed::PointerUp(0, 0);
  Frame();
  // Pressing the ground with an empty button draws nothing and pulses the button.
  DrawStroke({{0, 0, -1.5f}});
  EXPECT_EQ(int(Players().selfPlayers.size()), ink);
  Run(0.3f);  // the pulse grows to full size first, then shrinks
  EXPECT_LT(Button(0).transform().localScale().x, 1.f);
}

TEST_F(DrawingTest, PointsOutsideTheDrawingAreaMoveOntoItsBorder) {
  StartPreGame();
  DrawController& d = Drawing();
  struct Case {
    zen::Vec3 ground, expected;
  } cases[] = {
      {{3, 0, 9}, {3, 0, d.maxZToDraw}},
      {{15, 0, -2}, {-d.minXToDraw, 0, -2}},
      {{-15, 0, -2}, {d.minXToDraw, 0, -2}},
  };
  for (const Case& c : cases) {
    zen::Vec3 p = d.GetPosition(ScreenOf(c.ground));
    EXPECT_NEAR(p.x, c.expected.x, 0.05f);
    EXPECT_NEAR(p.z, c.expected.z, 0.05f);
  }
  // Far beyond the field the ray misses the ground: the point at zOffset in front of the camera.
  zen::Camera* cam = zen::Camera::main();
  zen::Vec2 sky{float(zen::Screen::width()) / 2, float(zen::Screen::height()) - 2};
  zen::Vec3 w = cam->ScreenToWorldPoint({sky.x, sky.y, d.zOffset});
  zen::Vec3 p = d.GetPosition(sky);
  EXPECT_NEAR(p.y, w.y, 0.01f);
}

TEST_F(DrawingTest, ATouchThatBeginsOverTheInterfaceDrawsNothing) {
  StartPreGame();
  zen::Vec2 bar = Button(0).GetComponent<zen::RectTransform>()->screenCenter();
  zen::InputFeed::PointerDown(bar.x, bar.y + 60);
  Frame();
  zen::Vec2 s = ScreenOf({0, 0, -1});
  zen::InputFeed::PointerMove(s.x, s.y);
  Frame();
  zen::InputFeed::PointerUp(s.x, s.y);
  Frame();
  EXPECT_TRUE(Players().selfPlayers.empty());
  EXPECT_EQ(Drawing().totalInkUsed, 0);
}

TEST_F(DrawingTest, TheVideoAddsThreeTotalInkOnlyWhenEarned) {
  StartPreGame();
  bool answer = false;
  DrawController::showVideoAd = [&](std::function<void(bool)> done) { done(answer); };
  Drawing().WatchToAddThreeInk();
  EXPECT_EQ(Drawing().totalAvailableInk, 4);
  answer = true;
  Drawing().WatchToAddThreeInk();
  EXPECT_EQ(Drawing().totalAvailableInk, 7);
  EXPECT_EQ(Button(0).currentInk, Button(0).maxInk) << "the buttons' ink is not raised";
  EXPECT_TRUE(Drawing().startDrawing);
}

// The drawing area is what a finger can reach: every point of it shows on screen between the
// top bar and the buttons, away from every element of the interface, and a touch there lands on
// that very point of the ground.
TEST_F(DrawingTest, TheWholeDrawingAreaIsOnScreenAboveTheButtons) {
  StartPreGame();
  Run(1);  // the deploy bar and the buttons have come in
  DrawController& d = Drawing();
  const float x0 = std::min(d.minXToDraw, -d.minXToDraw), x1 = -x0;
  const float z0 = std::min(d.minZToDraw, d.maxZToDraw), z1 = std::max(d.minZToDraw, d.maxZToDraw);
  float buttonsTop = 0;
  for (const char* name : {"UndoButton", "ClearButton", "GoButton"}) {
    zen::GameObject* b = zen::GameObject::Find(name);
    ASSERT_TRUE(b && b->activeInHierarchy()) << name;
    zen::Vec3 corners[4];
    b->GetComponent<zen::RectTransform>()->GetWorldCorners(corners);
    for (const zen::Vec3& c : corners) buttonsTop = std::max(buttonsTop, c.y);
  }
  const float w = float(zen::Screen::width()), h = float(zen::Screen::height());
  constexpr int N = 8;
  for (int i = 0; i <= N; ++i)
    for (int j = 0; j <= N; ++j) {
      zen::Vec3 p{x0 + (x1 - x0) * i / N, 0, z0 + (z1 - z0) * j / N};
      zen::Vec2 s = ScreenOf(p);
      SCOPED_TRACE(testing::Message()
                   << "ground point " << p.x << ", " << p.z << " at " << s.x << ", " << s.y);
      EXPECT_GT(s.x, 4);
      EXPECT_LT(s.x, w - 4);
      EXPECT_GT(s.y, buttonsTop + 8) << "behind the undo, clear and go buttons";
      EXPECT_LT(s.y, h - 4);
      EXPECT_FALSE(GameBehaviour::IsPointerOverUIObject(d.canvas.get(), s)) << "under the interface";
      zen::Vec3 q = d.GetPosition(s);
      EXPECT_NEAR(q.x, p.x, 0.05f);
      EXPECT_NEAR(q.z, p.z, 0.05f);
    }
}

// A stroke around the whole area: every point of it spends one ink and stands one soldier there.
TEST_F(DrawingTest, EveryPointOfAStrokeAroundTheAreaBecomesASoldier) {
  zen::Prefs::SetInt("Level_key", 11);  // ink enough for the swordsman's whole button
  StartPreGame();
  Run(1);
  ASSERT_TRUE(Choose(0));
  Frame();
  DrawController& d = Drawing();
  const float x0 = std::min(d.minXToDraw, -d.minXToDraw), x1 = -x0;
  const float z0 = std::min(d.minZToDraw, d.maxZToDraw), z1 = std::max(d.minZToDraw, d.maxZToDraw);
  std::vector<zen::Vec3> path;
  for (int i = 0; i <= 6; ++i) path.push_back({x0 + (x1 - x0) * i / 6, 0, z0});
  for (int i = 6; i >= 0; --i) path.push_back({x0 + (x1 - x0) * i / 6, 0, z1});
  ASSERT_LE(int(path.size()), Button(0).currentInk);
  const int inkBefore = d.totalInkUsed;
  DrawStroke(path);
  ASSERT_EQ(Players().selfPlayers.size(), path.size()) << "no point of the stroke is lost";
  EXPECT_EQ(d.totalInkUsed - inkBefore, int(path.size()));
  for (size_t i = 0; i < path.size(); ++i) {
    zen::Vec3 at = Players().selfPlayers[i]->transform().position();
    EXPECT_NEAR(at.x, path[i].x, 0.05f) << "soldier " << i;
    EXPECT_NEAR(at.z, path[i].z, 0.05f) << "soldier " << i;
  }
}

// The ink video button comes up over the drawing area once the ink is spent, under a finger that
// may still be drawing: only a tap on it opens its pop-up, never a stroke that ends on it.
TEST_F(DrawingTest, AStrokeThatEndsOnTheInkVideoButtonDoesNotOpenItsPopUp) {
  StartPreGame();  // level 0: 4 ink in total
  Run(1);
  zen::Button& video = *Display().inkVideoButton;
  video.gameObject().SetActive(true);
  const zen::Vec2 onVideo = video.GetComponent<zen::RectTransform>()->screenCenter();
  video.gameObject().SetActive(false);

  DrawStroke(Row(4), false);  // the last ink is spent with the finger down
  Frame();
  ASSERT_TRUE(video.gameObject().activeSelf());
  zen::InputFeed::PointerMove(onVideo.x, onVideo.y);
  Frame();
  zen::InputFeed::PointerUp(onVideo.x, onVideo.y);
  Frame();
  Run(0.5f);
  EXPECT_TRUE(Hittable("GoButton")) << "a pop-up opened under the lifted finger";
  EXPECT_EQ(Players().selfPlayers.size(), 4u);

  ASSERT_TRUE(Press("InkVideoButton"));
  Run(0.5f);
  EXPECT_FALSE(Hittable("GoButton")) << "a tap on the button opens its pop-up";
}
