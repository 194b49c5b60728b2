// The snapping carousel through the real pointer path: snapping to the nearest item from both
// sides and at both ends, OnSelect once per change, the release glide, tap to centre, the start
// item, the curve; and the scrolling grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/canvas/image.h"
#include "platform/canvas/rect_transform.h"
#include "platform/canvas/scroll_rect.h"
#include "platform/input/input_feed.h"
#include "platform/render/screen.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"
#include "ui/scroll_snap_layout_group.h"
#include "ui/vertical_scroll_grid_layout_group.h"

namespace {

using zen::Vec2;

constexpr float kDt = 1 / 60.f;

class CarouselTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zen::Time::Reset();
    zen::Screen::SetSize(720, 1280);
    canvas = zen::Canvas::Create("Canvas");
    canvas->gameObject().AddComponent<zen::GraphicRaycaster>();
  }
  void TearDown() override { zen::UiDrawQueue::Clear(); }

  // A 720 x 400 carousel at the middle of the screen with `n` items of 120 x 120, 150 apart.
  ScrollSnapLayoutGroup* Make(int n, zen::GameObject* startItem = nullptr, int startIndex = -1) {
    zen::RectTransform* rt = zen::RectTransform::Create("Carousel", &canvas->transform());
    rt->SetSizeDelta({720, 400});
    rt->gameObject().SetActive(false);
    rt->gameObject().AddComponent<zen::Image>()->color = zen::Color(0, 0, 0, 0.3f);
    zen::ScrollRect* sr = rt->gameObject().AddComponent<zen::ScrollRect>();
    zen::RectTransform* panel = zen::RectTransform::Create("PutItemsUnderThisObject", &rt->transform());
    zen::RectTransform* centre = zen::RectTransform::Create("CenterTransform", &rt->transform());
    centre->SetSizeDelta({0, 0});
    sr->content = panel;
    for (int i = 0; i < n; ++i) {
      zen::RectTransform* item =
          zen::RectTransform::Create("item_" + std::to_string(i + 1), &panel->transform());
      item->SetSizeDelta({120, 120});
      item->gameObject().AddComponent<zen::Image>();
      items.push_back(&item->gameObject());
    }
    slg = rt->gameObject().AddComponent<ScrollSnapLayoutGroup>();
    slg->scrollPanel = panel;
    slg->centerTransform = &centre->transform();
    slg->putItemsUnderThisObject = &panel->gameObject();
    (void)startItem;
    rt->gameObject().SetActive(false);
    return slg;
  }
  void Activate(int startIndex = -1) {
    if (startIndex >= 0) {
      // The shop places the carousel while its object is still inactive: lay the row out first.
      slg->spacing = 150;
      items[size_t(startIndex)]->GetComponent<zen::RectTransform>()->SetAnchoredPosition(
          {150.f * startIndex, 0});
      slg->MoveTo(items[size_t(startIndex)]);
    }
    slg->OnSelect.Add([this](zen::GameObject* g) { selects.push_back(g->name()); });
    slg->gameObject().SetActive(true);
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      w.Frame(kDt);
      zen::UiDrawQueue::Clear();
    }
  }
  float ContentX() const { return slg->scrollPanel->anchoredPosition().x; }
  float ScaleOf(int i) const { return items[size_t(i)]->transform().localScale().x; }
  // A drag from `a` by `dx` pixels spread over `frames` frames, then held still for `hold` frames.
  void Drag(Vec2 a, float dx, int frames, int hold) {
    zen::InputFeed::PointerDown(a.x, a.y);
    Frames(1);
    for (int i = 1; i <= frames; ++i) {
      zen::InputFeed::PointerMove(a.x + dx * float(i) / float(frames), a.y);
      Frames(1);
    }
    Frames(hold);
    zen::InputFeed::PointerUp(a.x + dx, a.y);
    Frames(1);
  }

  zen::World w;
  zen::Canvas* canvas = nullptr;
  ScrollSnapLayoutGroup* slg = nullptr;
  std::vector<zen::GameObject*> items;
  std::vector<std::string> selects;
  const Vec2 centre{360, 640};
};

TEST_F(CarouselTest, OneItemHasNoLayoutSelectionOrGlide) {
  Make(1);
  Activate();
  slg->scrollPanel->SetAnchoredPosition({-80, 0});
  Frames(30);
  EXPECT_FALSE(slg->initialized());
  EXPECT_TRUE(selects.empty());
  EXPECT_FLOAT_EQ(ContentX(), -80);
}

struct SnapCase {
  float releasedAt;  // container x when the row is let go without speed
  int item;
};

class CarouselSnap : public CarouselTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(CarouselSnap, SettlesOnTheNearestItemFromEitherSideAndAtBothEnds) {
  Make(5);
  Activate();
  slg->scrollPanel->SetAnchoredPosition({GetParam().releasedAt, 0});
  Frames(90);
  const int n = GetParam().item;
  EXPECT_NEAR(ContentX(), -150.f * float(n), 0.5f);
  EXPECT_EQ(slg->centredIndex(), n);
  EXPECT_NEAR(ScaleOf(n), 2, 0.01f);
  for (int i = 0; i < 5; ++i)
    if (i != n) EXPECT_NEAR(ScaleOf(i), 1, 0.01f) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, CarouselSnap,
                         ::testing::Values(SnapCase{-420, 3}, SnapCase{-480, 3}, SnapCase{-74, 0},
                                           SnapCase{-76, 1}, SnapCase{260, 0}, SnapCase{-1100, 4},
                                           SnapCase{-560, 4}));

TEST_F(CarouselTest, ADragFollowsTheFingerAndItsReleaseSnapsWithOneSelectPerChange) {
  Make(5);
  Activate();
  ASSERT_TRUE(slg->initialized());
  EXPECT_EQ(selects, std::vector<std::string>{"item_1"});
  // Slowly to the left by 440 pixels, then held still: no speed left at the release.
  zen::InputFeed::PointerDown(centre.x, centre.y);
  Frames(1);
  for (int i = 1; i <= 60; ++i) {
    zen::InputFeed::PointerMove(centre.x - 440.f * float(i) / 60.f, centre.y);
    Frames(1);
    if (i > 10) ASSERT_NEAR(ContentX(), -440.f * float(i) / 60.f, 0.01f) << "the row lags the finger";
  }
  Frames(20);
  zen::InputFeed::PointerUp(centre.x - 440, centre.y);
  Frames(60);
  EXPECT_NEAR(ContentX(), -450, 0.5f);
  EXPECT_EQ(slg->centredIndex(), 3);
  EXPECT_NEAR(ScaleOf(3), 2, 0.01f);
  EXPECT_EQ(selects, (std::vector<std::string>{"item_1", "item_2", "item_3", "item_4"}));
}

TEST_F(CarouselTest, AFlungRowGlidesOnSlowingDownAndSnapsWithoutPassingTheEnd) {
  Make(8);
  Activate();
  // 240 pixels in 0.1 s: released at 2400 pixels a second.
  Drag(centre, -240, 6, 0);
  const float released = ContentX();
  EXPECT_GT(std::fabs(slg->glideSpeed()), 1000);
  Frames(10);
  EXPECT_LT(ContentX(), released - 100) << "no glide after the release";
  Frames(120);
  EXPECT_GT(slg->centredIndex(), 2);
  EXPECT_NEAR(ContentX(), -150.f * float(slg->centredIndex()), 0.5f);
  // A harder fling towards the last item stops at it.
  Drag(centre, -600, 4, 0);
  Frames(200);
  EXPECT_EQ(slg->centredIndex(), 7);
  EXPECT_NEAR(ContentX(), -1050, 0.5f);
  // And back towards the first.
  Drag(centre, 600, 4, 0);
  Frames(200);
  EXPECT_EQ(slg->centredIndex(), 0);
  EXPECT_NEAR(ContentX(), 0, 0.5f);
  // Each item was announced once per arrival, never twice in a row.
  for (size_t i = 1; i < selects.size(); ++i) EXPECT_NE(selects[i], selects[i - 1]);
}

TEST_F(CarouselTest, ATapOnASideItemCentresItAndATapOnTheCentredOneDoesNothing) {
  Make(5);
  Activate();
  auto tap = [&](Vec2 p) {
    zen::InputFeed::PointerDown(p.x, p.y);
    Frames(1);
    zen::InputFeed::PointerUp(p.x, p.y);
    Frames(1);
  };
  tap(centre + Vec2{300, 0});  // item 2 stands 300 to the right
  Frames(60);
  EXPECT_EQ(slg->centredIndex(), 2);
  EXPECT_NEAR(ContentX(), -300, 0.5f);
  tap(centre);
  Frames(60);
  EXPECT_EQ(slg->centredIndex(), 2);
  EXPECT_EQ(selects, (std::vector<std::string>{"item_1", "item_2", "item_3"}));
}

TEST_F(CarouselTest, AFlickThatWouldSettleBackMovesOneItem) {
  Make(5);
  Activate();
  // A short quick drag: 60 pixels would snap back to item 0 on its own.
  Drag(centre, -60, 3, 0);
  slg->Flick(+1);
  Frames(90);
  EXPECT_EQ(slg->centredIndex(), 1);
  // A flick after a long drag that already reaches the next item changes nothing more.
  Drag(centre, -200, 30, 10);
  slg->Flick(+1);
  Frames(90);
  EXPECT_EQ(slg->centredIndex(), 2);
}

TEST_F(CarouselTest, MoveToBeforeInitialisationStartsOnThatItem) {
  Make(5);
  Activate(2);
  EXPECT_NEAR(ContentX(), -300, 0.5f);
  Frames(30);
  EXPECT_EQ(slg->centredIndex(), 2);
  EXPECT_EQ(selects.front(), "item_3");
  // After initialisation MoveTo waits for the next rebuild.
  slg->MoveTo(items[4]);
  Frames(30);
  EXPECT_EQ(slg->centredIndex(), 2);
  slg->spacing = 160;
  Frames(60);
  EXPECT_EQ(slg->centredIndex(), 4);
}

TEST_F(CarouselTest, TheCurvedListStepsItemsAwayFromTheCentreLine) {
  Make(5);
  slg->scrollType = ScrollType::Verical;
  slg->circular = true;
  slg->rightCircular = true;
  slg->curveAmount = 35;
  Activate();
  Frames(120);
  EXPECT_EQ(slg->centredIndex(), 0);
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(items[size_t(i)]->GetComponent<zen::RectTransform>()->anchoredPosition().x, 35.f * float(i),
                0.5f)
        << i;
}

TEST(GridTest, LaysOutRowsFromTheTopAndScrollsAnItemsRowToTheTop) {
  zen::World w;
  zen::Screen::SetSize(720, 1280);
  zen::Canvas* canvas = zen::Canvas::Create("Canvas");
  zen::RectTransform* view = zen::RectTransform::Create("Grid", &canvas->transform());
  zen::RectTransform* panel = zen::RectTransform::Create("PutItemsUnderThisObject", &view->transform());
  panel->SetPivot({0.5f, 1});
  std::vector<zen::RectTransform*> cells;
  for (int i = 0; i < 7; ++i)
    cells.push_back(zen::RectTransform::Create("c" + std::to_string(i), &panel->transform()));
  auto* grid = view->gameObject().AddComponent<VerticalScrollGridLayoutGroup>();
  grid->scrollPanel = panel;
  grid->columns = 3;
  grid->cellSize = {100, 100};
  grid->cellSpacing = {10, 20};
  grid->Layout();
  EXPECT_EQ(cells[0]->anchoredPosition(), (Vec2{-110, -50}));
  EXPECT_EQ(cells[5]->anchoredPosition(), (Vec2{110, -170}));
  EXPECT_EQ(cells[6]->anchoredPosition(), (Vec2{-110, -290}));
  EXPECT_FLOAT_EQ(panel->rect().height, 340);
  grid->MoveTo(&cells[6]->gameObject());
  EXPECT_FLOAT_EQ(panel->transform().localPosition().y, -cells[6]->transform().localPosition().y);
  zen::UiDrawQueue::Clear();
}

}  // namespace
