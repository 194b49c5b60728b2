// The quads a canvas hands to the renderer: order, colours, fills, slices and shapes.
#include "canvas_fixture.h"
#include "platform/canvas/canvas_group.h"
#include "platform/canvas/rect_mask.h"
#include "platform/render/renderer.h"

namespace zen::test {
namespace {

// Quad corners are window pixels, top-left origin: [0] top-left, [2] bottom-right.
float Left(const UiQuad& q) { return q.corners[0].x; }
float Top(const UiQuad& q) { return q.corners[0].y; }
float Right(const UiQuad& q) { return q.corners[2].x; }
float Bottom(const UiQuad& q) { return q.corners[2].y; }

class GeometryFixture : public CanvasFixture {
 protected:
  const std::vector<UiQuad>& Quads() {
    auto& lists = w.GetOrAddSubsystem<CanvasSystem>().BuildDrawLists();
    return lists.at(0).quads;
  }
  static std::shared_ptr<Texture> Tex(int wdt, int hgt) {
    return Texture::Create(wdt, hgt, TextureFormat::RGBA8, nullptr);
  }
};

TEST_F(GeometryFixture, HierarchyOrderIsDrawOrderAndWindowCoordinatesAreTopLeft) {
  Image* back = AddImage("back", {0, 0}, {400, 400});
  back->color = Color::Red();
  Image* child = AddImage("child", {0, 0}, {100, 100}, &back->transform());
  child->color = Color::Green();
  Image* front = AddImage("front", {0, 500}, {100, 100});
  front->color = Color::Blue();
  const auto& q = Quads();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].color, Color::Red());
  EXPECT_EQ(q[1].color, Color::Green());
  EXPECT_EQ(q[2].color, Color::Blue());
  // "front" is centred 500 above the middle: y 1090..1190 from the bottom, 90..190 from the top.
  EXPECT_NEAR(Top(q[2]), 90, 1e-3);
  EXPECT_NEAR(Bottom(q[2]), 190, 1e-3);
  EXPECT_NEAR(Left(q[2]), 310, 1e-3);
  EXPECT_NEAR(Right(q[2]), 410, 1e-3);
}

TEST_F(GeometryFixture, CanvasGroupAlphaMultipliesDescendantsAndZeroHidesThem) {
  Image* panel = AddImage("panel", {0, 0}, {400, 400});
  panel->color = Color(1, 1, 1, 0.8f);
  AddImage("child", {0, 0}, {10, 10}, &panel->transform());
  CanvasGroup* g = panel->gameObject().AddComponent<CanvasGroup>();
  g->alpha = 0.5f;
  const auto& q = Quads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_NEAR(q[0].color.a, 0.4f, 1e-6);
  EXPECT_NEAR(q[1].color.a, 0.5f, 1e-6);
  g->alpha = 0;
  EXPECT_TRUE(Quads().empty());
}

// The walk keeps what it found on each object between frames: a group, a mask or a graphic added
// to an object already drawn counts from the next build on, and one destroyed stops counting.
TEST_F(GeometryFixture, AFrameAskedForHasItsQuadsAndOnesNobodyDrawsBuildNone) {
  // A headless run draws only the frames it looks at (a screenshot asks for its frame first).
  Image* img = AddImage("img", {0, 0}, {100, 100});
  Renderer& renderer = w.GetOrAddSubsystem<Renderer>();
  renderer.drawEveryFrame = false;
  const CanvasSystem& cs = w.GetOrAddSubsystem<CanvasSystem>();
  Step();
  EXPECT_TRUE(cs.drawLists().empty() || cs.drawLists()[0].quads.empty());
  img->color = Color::Green();
  renderer.RequestFrame();
  Step();
  ASSERT_FALSE(cs.drawLists().empty());
  ASSERT_EQ(cs.drawLists()[0].quads.size(), 1u);
  EXPECT_EQ(cs.drawLists()[0].quads[0].color, Color::Green());
}

TEST_F(GeometryFixture, ComponentsAddedOrRemovedAfterADrawCountFromTheNextBuild) {
  RectTransform* panel = Rect("panel", {0, 0}, {200, 200});
  AddImage("child", {150, 0}, {100, 100}, &panel->transform());
  ASSERT_EQ(Quads().size(), 1u);
  Image* own = panel->gameObject().AddComponent<Image>();
  CanvasGroup* g = panel->gameObject().AddComponent<CanvasGroup>();
  g->alpha = 0.5f;
  panel->gameObject().AddComponent<RectMask2D>();
  {
    const auto& q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(q[0].color.a, 0.5f, 1e-6);
    EXPECT_EQ(q[1].clip, Vec4(260, 540, 200, 200));  // the child is clipped to the panel
  }
  w.DestroyImmediate(g);
  w.DestroyImmediate(own);
  const auto& q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_NEAR(q[0].color.a, 1.f, 1e-6);
}

TEST_F(GeometryFixture, FilledImageCoversItsShare) {
  struct Case {
    FillMethod method;
    int origin;
    // Expected visible box in window pixels and uv (image 200 x 100 centred: x 260..460, y 590..690
    // top-down).
    float left, top, right, bottom;
    Vec4 uv;
  };
  const Case cases[] = {
      {FillMethod::Horizontal, FILL_ORIGIN_LEFT, 260, 590, 360, 690, {0, 0, 0.5f, 1}},
      {FillMethod::Horizontal, FILL_ORIGIN_RIGHT, 360, 590, 460, 690, {0.5f, 0, 1, 1}},
      {FillMethod::Vertical, FILL_ORIGIN_BOTTOM, 260, 640, 460, 690, {0, 0.5f, 1, 1}},
      {FillMethod::Vertical, FILL_ORIGIN_TOP, 260, 590, 460, 640, {0, 0, 1, 0.5f}},
  };
  Image* img = AddImage("bar", {0, 0}, {200, 100});
  img->sprite.texture = Tex(4, 4);
  img->type = ImageType::Filled;
  img->fillAmount = 0.5f;
  for (const Case& c : cases) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    const auto& q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(Left(q[0]), c.left, 1e-3);
    EXPECT_NEAR(Top(q[0]), c.top, 1e-3);
    EXPECT_NEAR(Right(q[0]), c.right, 1e-3);
    EXPECT_NEAR(Bottom(q[0]), c.bottom, 1e-3);
    EXPECT_EQ(q[0].uv, c.uv);
    EXPECT_EQ(q[0].fill, UiFill::None);
  }
  img->fillMethod = FillMethod::Radial360;
  const auto& q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].fill, UiFill::Radial360);
  EXPECT_FLOAT_EQ(q[0].fillAmount, 0.5f);
  EXPECT_NEAR(Right(q[0]) - Left(q[0]), 200, 1e-3);
  img->fillAmount = 0;
  EXPECT_TRUE(Quads().empty());
}

TEST_F(GeometryFixture, NineSliceKeepsBordersAndStretchesTheMiddle) {
  Image* img = AddImage("panel", {0, 0}, {300, 200});
  img->sprite.texture = Tex(64, 32);
  img->sprite.border = {10, 6, 12, 8};  // left, bottom, right, top
  img->type = ImageType::Sliced;
  const auto& q = Quads();
  ASSERT_EQ(q.size(), 9u);
  // Bottom-left cell: 10 wide, 6 high, at the lower-left corner (x 210, y bottom 740 in window pixels).
  EXPECT_NEAR(Left(q[0]), 210, 1e-3);
  EXPECT_NEAR(Right(q[0]) - Left(q[0]), 10, 1e-3);
  EXPECT_NEAR(Bottom(q[0]), 740, 1e-3);
  EXPECT_NEAR(Bottom(q[0]) - Top(q[0]), 6, 1e-3);
  EXPECT_NEAR(q[0].uv.x, 0, 1e-6);
  EXPECT_NEAR(q[0].uv.z, 10.f / 64, 1e-6);
  EXPECT_NEAR(q[0].uv.w, 1, 1e-6);
  EXPECT_NEAR(q[0].uv.y, 1 - 6.f / 32, 1e-6);
  // The middle cell stretches over what the borders leave.
  EXPECT_NEAR(Right(q[4]) - Left(q[4]), 300 - 22, 1e-3);
  EXPECT_NEAR(Bottom(q[4]) - Top(q[4]), 200 - 14, 1e-3);
  // Top-right cell ends at the rectangle's corner with the texture's corner.
  EXPECT_NEAR(Right(q[8]), 510, 1e-3);
  EXPECT_NEAR(Top(q[8]), 540, 1e-3);
  EXPECT_NEAR(q[8].uv.z, 1, 1e-6);
  EXPECT_NEAR(q[8].uv.y, 0, 1e-6);
}

TEST_F(GeometryFixture, ShapesCarryPixelRadiusAtAnyScale) {
  Image* img = AddImage("pill", {0, 0}, {200, 80});
  img->shape = ImageShape::RoundedRect;
  img->radius = 20;
  EXPECT_EQ(Quads().at(0).shape, UiShape::RoundedRect);
  EXPECT_NEAR(Quads().at(0).radius, 20, 1e-4);
  Screen::SetSize(1440, 2560);
  EXPECT_NEAR(Quads().at(0).radius, 40, 1e-4);
  img->radius = 500;  // no more than half the short side
  EXPECT_NEAR(Quads().at(0).radius, 80, 1e-4);
  img->shape = ImageShape::Circle;
  EXPECT_EQ(Quads().at(0).shape, UiShape::Circle);
}

TEST_F(GeometryFixture, PreserveAspectFitsTheSpriteCentred) {
  Image* img = AddImage("icon", {0, 0}, {200, 100});
  img->sprite.texture = Tex(50, 50);
  img->preserveAspect = true;
  const auto& q = Quads();
  EXPECT_NEAR(Left(q.at(0)), 310, 1e-3);
  EXPECT_NEAR(Right(q.at(0)), 410, 1e-3);
  EXPECT_NEAR(Bottom(q.at(0)) - Top(q.at(0)), 100, 1e-3);
}

TEST_F(GeometryFixture, MaskClipsDrawingAndHits) {
  Image* view = AddImage("view", {0, 0}, {200, 200});
  view->gameObject().AddComponent<RectMask2D>();
  Image* inside = AddImage("item", {100, 0}, {100, 100}, &view->transform());  // half outside
  const auto& q = Quads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[1].clip, Vec4(260, 540, 200, 200));
  // The part of the item outside the view is not hit: the point falls through to nothing.
  auto* es = &w.GetOrAddSubsystem<EventSystem>();
  EXPECT_EQ(es->RaycastTopObject({360 + 125, 640}), nullptr);
  EXPECT_EQ(es->RaycastTopObject({360 + 75, 640}), &inside->gameObject());
}

TEST_F(GeometryFixture, CanvasesAreListedBySortOrder) {
  AddImage("a", {0, 0}, {10, 10});
  Canvas* top = Canvas::Create("Top");
  top->sortOrder = 3;
  AddImage("b", {0, 0}, {10, 10}, &top->transform());
  Canvas* bottom = Canvas::Create("Bottom");
  bottom->sortOrder = -1;
  auto& lists = w.GetOrAddSubsystem<CanvasSystem>().BuildDrawLists();
  ASSERT_GE(lists.size(), 3u);
  EXPECT_EQ(lists[0].sortOrder, -1);
  EXPECT_EQ(lists[1].sortOrder, 0);
  EXPECT_EQ(lists[2].sortOrder, 3);
  EXPECT_EQ(lists[2].quads.size(), 1u);
}

}  // namespace
}  // namespace zen::test
