// Ink drawing through the real pointer path: point spacing, the two budgets, strokes that end
// while the finger is down, the drawing area and touches over the interface.
#include "levels_fixture.h"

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
