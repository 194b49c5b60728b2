// Rectangle layout: anchors, pivot, size and position at the reference resolution and scaled.
#include "canvas_fixture.h"

namespace zen::test {
namespace {

// Rectangles are placed on a canvas and their corners checked against positions worked out by
// hand. A table feeds one parameterized test, which sets anchors, pivot, size and position, runs a
// frame, then doubles the screen and expects doubled pixels. The remaining tests use the fixture's
// canvas directly for the scale factor, nested offsets, and moves, scales and turns made through
// the transform. Most checks follow a Step(), which lets the layout settle; those made without one
// check that the value is already current when it is read.
struct LayoutCase {
  const char* what;
  // Anchors are fractions of the parent, the pivot is a fraction of the rectangle itself, and
  // sizeDelta is added to the span between the anchors.
  Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  // Expected lower-left and upper-right corners at 720 x 1280 (scale 1).
  Vec2 min, max;
};

// To work out a row, find the anchor point, add anchoredPosition to get the pivot, then spread the
// size around it. For the last row the anchor is (360, 1280) and the pivot lands at (360, 1250),
// so 300 x 80 hanging from its top centre covers x 210..510 and y 1170..1250. With stretched
// anchors a negative size insets: 720 - 40 leaves 680, from 20 to 700.
const LayoutCase kCases[] = {
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {260, 590}, {460, 690}},
    {"centred, moved",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {200, 100},
     {50, -40},
     {310, 550},
     {510, 650}},
    {"bottom-left corner, pivot at its corner",
     {0, 0},
     {0, 0},
     {0, 0},
     {100, 50},
     {10, 20},
     {10, 20},
     {110, 70}},
    {"top-right corner, pivot at its corner",
     {1, 1},
     {1, 1},
     {1, 1},
     {100, 50},
     {-10, -20},
     {610, 1210},
     {710, 1260}},
    {"stretched over the canvas", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {720, 1280}},
    {"stretched, inset by size", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -80}, {0, 0}, {20, 40}, {700, 1240}},
    {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {0, 0}, {0, 0}, {720, 150}},
    {"pivot top-centre under the top edge",
     {0.5f, 1},
     {0.5f, 1},
     {0.5f, 1},
     {300, 80},
     {0, -30},
     {210, 1170},
     {510, 1250}},
};

class LayoutTable : public CanvasFixture, public ::testing::WithParamInterface<LayoutCase> {};

// Corner 0 is compared with the lower-left expectation and corner 2 with the upper-right one.
TEST_P(LayoutTable, CornersAtReferenceAndDoubleResolution) {
  const LayoutCase& c = GetParam();
  RectTransform* rt = RectTransform::Create("r", &canvas->transform());
  rt->SetAnchors(c.anchorMin, c.anchorMax);
  rt->SetPivot(c.pivot);
  rt->SetSizeDelta(c.sizeDelta);
  rt->SetAnchoredPosition(c.anchoredPosition);
  Step();
  EXPECT_NEAR(Corner(rt, 0).x, c.min.x, 1e-3) << c.what;
  EXPECT_NEAR(Corner(rt, 0).y, c.min.y, 1e-3) << c.what;
  EXPECT_NEAR(Corner(rt, 2).x, c.max.x, 1e-3) << c.what;
  EXPECT_NEAR(Corner(rt, 2).y, c.max.y, 1e-3) << c.what;

  // Twice the reference resolution: the same layout, twice as large in pixels.
  Screen::SetSize(1440, 2560);
  Step();
  EXPECT_NEAR(Corner(rt, 0).x, 2 * c.min.x, 1e-2) << c.what;
  EXPECT_NEAR(Corner(rt, 0).y, 2 * c.min.y, 1e-2) << c.what;
  EXPECT_NEAR(Corner(rt, 2).x, 2 * c.max.x, 1e-2) << c.what;
  EXPECT_NEAR(Corner(rt, 2).y, 2 * c.max.y, 1e-2) << c.what;
  // The position stays in canvas units, so doubling the pixels must not change it.
  EXPECT_EQ(rt->anchoredPosition(), c.anchoredPosition) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutTable, ::testing::ValuesIn(kCases));

TEST_F(CanvasFixture, ScaleFollowsWidthOrHeightByMatch) {
  Screen::SetSize(1080, 1280);  // wider than the reference: width says 1.5, height says 1
  canvas->matchWidthOrHeight = 0;
  // The factor is read without a Step(), so it has to follow both the new screen size and the new
  // match value at once.
  EXPECT_NEAR(canvas->scaleFactor(), 1.5f, 1e-5);
  canvas->matchWidthOrHeight = 1;
  EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-5);
  canvas->matchWidthOrHeight = 0.5f;
  // Halfway between the two, the factors blend geometrically: sqrt(1.5 * 1) is about 1.225, not
  // the average 1.25.
  EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(1.5f), 1e-5);
  // Matching the height, a stretched rectangle spans the whole wider screen in canvas units.
  canvas->matchWidthOrHeight = 1;
  RectTransform* full = Rect("full", {}, {});
  full->SetAnchors({0, 0}, {1, 1});
  Step();
  EXPECT_NEAR(full->rect().width, 1080, 1e-3);
  EXPECT_NEAR(Corner(full, 2).x, 1080, 1e-3);
}

TEST_F(CanvasFixture, OffsetsAndNestedRectangles) {
  RectTransform* panel = Rect("panel", {0, 0}, {400, 600});
  RectTransform* inner = Rect("inner", {}, {}, &panel->transform());
  inner->SetAnchors({0, 0}, {1, 1});
  // The offsets run from the anchored corners, so a negative maximum points inwards. The width
  // becomes 400 - 10 - 30 = 360 and the height 600 - 20 - 40 = 540.
  inner->SetOffsetMin({10, 20});
  inner->SetOffsetMax({-30, -40});
  Step();
  EXPECT_EQ(inner->offsetMin(), Vec2(10, 20));
  EXPECT_EQ(inner->offsetMax(), Vec2(-30, -40));
  EXPECT_NEAR(inner->rect().width, 360, 1e-4);
  EXPECT_NEAR(inner->rect().height, 540, 1e-4);
  // Panel spans x 160..560, y 340..940 on screen.
  EXPECT_NEAR(Corner(inner, 0).x, 170, 1e-3);
  EXPECT_NEAR(Corner(inner, 0).y, 360, 1e-3);
  EXPECT_NEAR(Corner(inner, 2).x, 530, 1e-3);
  EXPECT_NEAR(Corner(inner, 2).y, 900, 1e-3);

  // Resizing the parent re-lays the child out from its anchors.
  panel->SetSizeDelta({200, 200});
  Step();
  EXPECT_NEAR(inner->rect().width, 160, 1e-4);
  // The panel now spans x 260..460; the kept offset of 10 puts the child's left edge at 270.
  EXPECT_NEAR(Corner(inner, 0).x, 270, 1e-3);
}

TEST_F(CanvasFixture, MovingTheTransformMovesTheAnchoredPositionAndScaleAndRotationApply) {
  RectTransform* rt = Rect("r", {0, 0}, {100, 100});
  rt->SetAnchors({0, 0}, {0, 0});
  Step();
  // Anchored at the canvas's lower-left corner, which is (-360, -640) in the canvas's units.
  rt->transform().SetLocalPosition({-300, -600, 0});
  // The position is derived back from the transform at once: -300 + 360 = 60 and -600 + 640 = 40.
  // The second check, after a frame, makes sure that layout does not overwrite the move.
  EXPECT_EQ(rt->anchoredPosition(), Vec2(60, 40));
  Step();
  EXPECT_EQ(rt->anchoredPosition(), Vec2(60, 40));
  EXPECT_NEAR(rt->screenCenter().x, 60, 1e-3);

  rt->transform().SetLocalScale({2, 2, 1});
  Step();
  // Scaling works around the pivot at x 60: the half width of 50 becomes 100, giving -40..160.
  EXPECT_NEAR(Corner(rt, 0).x, -40, 1e-3);
  EXPECT_NEAR(Corner(rt, 2).x, 160, 1e-3);
  // A 100 x 40 bar turned a quarter: it now stands upright.
  rt->transform().SetLocalScale({1, 1, 1});
  rt->SetSizeDelta({100, 40});
  rt->transform().SetLocalEulerAngles({0, 0, 90});
  Step();
  Vec2 c = rt->screenCenter();
  EXPECT_NEAR(c.x, 60, 1e-3);
  EXPECT_NEAR(c.y, 40, 1e-3);
  // Upright, the bar reaches 50 above its centre but only 20 to the side, so 45 up is inside and
  // 45 right is outside.
  EXPECT_TRUE(rt->ContainsScreenPoint({60, 40 + 45}));
  EXPECT_FALSE(rt->ContainsScreenPoint({60 + 45, 40}));
}

TEST_F(CanvasFixture, ScreenCenterIsCurrentForObjectsCreatedThisFrame) {
  RectTransform* rt = Rect("late", {100, 200}, {50, 50});
  // No Step() comes first: the read itself must give 360 + 100 and 640 + 200.
  Vec2 c = rt->screenCenter();
  EXPECT_NEAR(c.x, 460, 1e-3);
  EXPECT_NEAR(c.y, 840, 1e-3);
}

}  // namespace
}  // namespace zen::test
