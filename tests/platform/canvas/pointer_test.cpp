// Pointer routing: which element a press reaches, when a click fires, drags of scroll views.
#include <algorithm>

#include "canvas_fixture.h"
#include "platform/canvas/button.h"
#include "platform/canvas/canvas_group.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/canvas/rect_mask.h"
#include "platform/canvas/scroll_rect.h"
#include "platform/scene/messages.h"

namespace zen::test {
namespace {

// Simulated presses, moves and releases are fed to a canvas, and the tests check which object
// responds. One fixture supplies a centred button that counts its clicks, the other a scroll view
// with wider content and a watcher for drag messages. Input is queued through InputFeed and takes
// effect when a frame is stepped, so the placing of Step() decides whether events share a frame.
// Screen positions equal canvas units measured from the lower-left corner, with the centre at
// (360, 640).
class ButtonFixture : public CanvasFixture {
 protected:
  Button* button = nullptr;
  int clicks = 0;
  // The button is 200 x 100 around this point, so it covers x 260..460 and y 590..690.
  Vec2 centre{360, 640};

  void SetUp() override {
    CanvasFixture::SetUp();
    button = MakeButton("PlayButton", {0, 0}, &clicks);
  }
  // The handler keeps the counter's address, so the int must outlive any click on the button. The
  // image is added first because it is the graphic that rays hit; the Button on the same object
  // then receives the click.
  Button* MakeButton(const char* name, Vec2 pos, int* counter, Transform* parent = nullptr) {
    Image* img = AddImage(name, pos, {200, 100}, parent);
    Button* b = img->gameObject().AddComponent<Button>();
    b->onClick.Add([counter] { ++*counter; });
    return b;
  }
};

TEST_F(ButtonFixture, TapOverTheButtonClicksOnce) {
  Step();
  Tap(centre + Vec2(90, 40));  // near a corner, still inside
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, PressAndReleaseInOneFrameClick) {
  // Both events are queued before the one Step(), so the click must come from the order of events
  // and not from comparing the button state between frames.
  InputFeed::PointerDown(centre.x, centre.y);
  InputFeed::PointerUp(centre.x, centre.y);
  Step();
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, TapOnEmptyCanvasOrOutsideDoesNothing) {
  Tap({50, 50});
  // The half width is 100, so 110 to the right just misses.
  Tap(centre + Vec2(110, 0));
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(EventSystem::current()->IsPointOverGameObject({50, 50}));
  EXPECT_TRUE(EventSystem::current()->IsPointOverGameObject(centre));
}

TEST_F(ButtonFixture, ReleaseOutsideTheButtonDoesNotClick) {
  InputFeed::PointerDown(centre.x, centre.y);
  // This frame separates the press from the release, so the press has already been given to the
  // button when the pointer leaves it.
  Step();
  InputFeed::PointerMove(centre.x + 300, centre.y);
  InputFeed::PointerUp(centre.x + 300, centre.y);
  Step();
  EXPECT_EQ(clicks, 0);
  // Pressing outside and releasing over it does not click either.
  InputFeed::PointerDown(50, 50);
  Step();
  InputFeed::PointerUp(centre.x, centre.y);
  Step();
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonFixture, PointsTestedTogetherAnswerAsEachOnItsOwn) {
  // A masked panel (its child pokes out), a group that lets rays through, an image that is no
  // target, a turned image: the one-walk answer for many points must be the per-point one.
  GraphicRaycaster* raycaster = canvas->gameObject().AddComponent<GraphicRaycaster>();
  RectTransform* panel = Rect("panel", {-150, 300}, {200, 200});
  panel->gameObject().AddComponent<RectMask2D>();
  AddImage("poking", {100, 0}, {200, 60}, &panel->transform());
  Image* through = AddImage("through", {150, -300}, {200, 200});
  through->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
  AddImage("no target", {-200, -300}, {150, 150})->raycastTarget = false;
  AddImage("turned", {200, 300}, {150, 80})->transform().SetLocalRotation(Quat::Euler(0, 0, 30));
  Step();
  std::vector<Vec2> points;
  // The grid has 31 columns and 54 rows, 1674 points in all, and reaches inside, outside and
  // across the edges of the shapes above.
  for (float x = 0; x <= 720; x += 24)
    for (float y = 0; y <= 1280; y += 24) points.push_back({x, y});
  std::vector<char> over;
  raycaster->ArePointsOverUI(points, over);
  ASSERT_EQ(over.size(), points.size());
  int hits = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // The point is printed on failure, which shows at once which of the shapes the two answers
    // disagree on.
    EXPECT_EQ(bool(over[i]), raycaster->IsPointerOverUI(points[i])) << points[i].x << ", " << points[i].y;
    hits += over[i];
  }
  // Without this, two methods that both answered "nothing hit" everywhere would pass the
  // comparison.
  EXPECT_GT(hits, 40);
  raycaster->SetEnabled(false);
  // The vector still holds the earlier hits, so a disabled raycaster has to overwrite them and not
  // just return early.
  raycaster->ArePointsOverUI(points, over);
  EXPECT_EQ(std::count(over.begin(), over.end(), 1), 0);
}

TEST_F(ButtonFixture, ImageOnTopBlocksUnlessItIsNotARaycastTarget) {
  Image* cover = AddImage("cover", {0, 0}, {400, 400});  // later sibling: drawn above the button
  Tap(centre);
  EXPECT_EQ(clicks, 0);
  // The covering image has no click handler, yet it is still the top object and keeps the tap from
  // the button below.
  EXPECT_EQ(EventSystem::current()->RaycastTopObject(centre), &cover->gameObject());
  cover->raycastTarget = false;
  Tap(centre);
  EXPECT_EQ(clicks, 1);
}

// Each row switches one thing off, expects no click, then restores it and expects exactly one. The
// second tap shows that the state did the blocking and that it leaves nothing behind.
TEST_F(ButtonFixture, OffStatesDoNotClick) {
  struct Case {
    const char* what;
    std::function<void()> apply, undo;
  };
  // Both components are in place before the loop, so the restored taps also show that their mere
  // presence does not block clicks.
  CanvasGroup* group = button->gameObject().AddComponent<CanvasGroup>();
  GraphicRaycaster* raycaster = canvas->gameObject().AddComponent<GraphicRaycaster>();
  Case cases[] = {
      {"button not interactable", [&] { button->SetInteractable(false); },
       [&] { button->SetInteractable(true); }},
      {"button component disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }},
      {"group not interactable", [&] { group->interactable = false; }, [&] { group->interactable = true; }},
      {"group lets raycasts through", [&] { group->blocksRaycasts = false; },
       [&] { group->blocksRaycasts = true; }},
      {"canvas raycaster disabled", [&] { raycaster->SetEnabled(false); },
       [&] { raycaster->SetEnabled(true); }},
      {"object inactive", [&] { button->gameObject().SetActive(false); },
       [&] { button->gameObject().SetActive(true); }},
  };
  for (auto& c : cases) {
    c.apply();
    Tap(centre);
    EXPECT_EQ(clicks, 0) << c.what;
    c.undo();
    Tap(centre);
    EXPECT_EQ(clicks, 1) << c.what << " (restored)";
    // The next row expects to start from zero.
    clicks = 0;
  }
}

TEST_F(ButtonFixture, GroupThatLetsRaycastsThroughRevealsTheButtonBelow) {
  int below = 0;
  RectTransform* lowPanel = Rect("lowPanel", {}, {720, 1280});
  lowPanel->transform().SetAsFirstSibling();  // drawn first, under everything
  MakeButton("Below", {0, 0}, &below, &lowPanel->transform());
  // The group sits on the upper button, so its image stops catching rays and the tap falls through
  // to the button on the panel drawn first.
  button->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Tap(centre);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(below, 1);
}

TEST_F(ButtonFixture, HigherSortOrderCanvasIsHitFirst) {
  Canvas* popup = Canvas::Create("Popup");
  popup->sortOrder = 5;
  int popupClicks = 0;
  MakeButton("PopupButton", {0, 0}, &popupClicks, &popup->transform());
  Tap(centre);
  EXPECT_EQ(popupClicks, 1);
  EXPECT_EQ(clicks, 0);
  // Below the fixture's canvas in order, the popup loses the same tap that it won at 5, though
  // both buttons lie at the same place.
  popup->sortOrder = -5;
  Tap(centre);
  EXPECT_EQ(clicks, 1);
  popup->gameObject().SetActive(false);
  Tap(centre);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonFixture, ClickOnAChildGraphicReachesTheButtonAbove) {
  // The icon lies over the button's centre and is hit first, but has no Button of its own, so the
  // click has to climb to its parent.
  auto* label = AddImage("Icon", {0, 0}, {50, 50}, &button->transform());
  (void)label;
  Tap(centre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, HittableButtonsListsOnlyReachableInteractableOnes) {
  int n = 0;
  // The 300 x 200 blocker is added later at the same position and hides this 200 x 100 button
  // completely, which keeps it out of the list although it is interactable.
  MakeButton("Covered", {0, 300}, &n);
  AddImage("Blocker", {0, 300}, {300, 200});
  Button* off = MakeButton("Off", {0, -300}, &n);
  off->SetInteractable(false);
  MakeButton("Shop", {0, -450}, &n);
  Step();
  auto names = EventSystem::current()->HittableButtons();
  EXPECT_EQ(names, (std::vector<std::string>{"PlayButton", "Shop"}));
}

TEST_F(ButtonFixture, PersistentListenersFollowAnInstantiatedCopy) {
  struct Target : Behaviour {
    int hits = 0;
    void Hit() { ++hits; }
  };
  Target* t = button->gameObject().AddComponent<Target>();
  // A listener given as object and member can be pointed at the matching component of a copy. The
  // lambda added to onClick by the fixture is not carried over.
  button->AddPersistentListener(t, &Target::Hit);
  GameObject* copy = Instantiate(button->gameObject(), &canvas->transform());
  copy->GetComponent<RectTransform>()->SetAnchoredPosition({0, 400});
  // The copy is centred at y 640 + 400 = 1040, well clear of the original, which ends at 690.
  Tap({360, 1040});
  EXPECT_EQ(copy->GetComponent<Target>()->hits, 1);
  EXPECT_EQ(t->hits, 0);
  EXPECT_EQ(clicks, 0);  // run-time handlers stay with the original
}

// Records the drag notices that reach its object.
struct DragWatcher : Behaviour {
  int begins = 0, ends = 0, drags = 0;
  // Handlers are reached by message name, so the strings must match the names that are sent.
  static void RegisterMessages(MessageTable& t) {
    t.Add("OnBeginDrag", &DragWatcher::OnBeginDrag);
    t.Add("OnEndDrag", &DragWatcher::OnEndDrag);
  }
  void OnBeginDrag(PointerEventData&) { ++begins; }
  void OnEndDrag(PointerEventData&) { ++ends; }
};

class ScrollFixture : public CanvasFixture {
 protected:
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  DragWatcher* watcher = nullptr;
  void SetUp() override {
    CanvasFixture::SetUp();
    Image* view = AddImage("View", {0, 0}, {600, 400});
    scroll = view->gameObject().AddComponent<ScrollRect>();
    // The watcher shares the object with the ScrollRect, so it receives the drag messages meant
    // for the view.
    watcher = view->gameObject().AddComponent<DragWatcher>();
    content = Rect("Content", {0, 0}, {1200, 300}, &view->transform());
    scroll->content = content;
  }
  // Feeds one move per frame, evenly spaced: from x 360 to 260 in 4 steps the pointer visits 335,
  // 310, 285 and 260. Steps must be at least 1; with 0 no move is fed, and the pointer goes
  // straight from press to release.
  void Drag(Vec2 from, Vec2 to, int steps) {
    InputFeed::PointerDown(from.x, from.y);
    Step();
    for (int i = 1; i <= steps; ++i) {
      Vec2 p = from + (to - from) * (float(i) / float(steps));
      InputFeed::PointerMove(p.x, p.y);
      Step();
    }
    InputFeed::PointerUp(to.x, to.y);
    Step();
  }
};

TEST_F(ScrollFixture, HorizontalDragMovesContentAlongXOnlyAndSendsBeginAndEnd) {
  scroll->vertical = false;
  // The pointer also moves 60 up, which must be ignored with vertical scrolling off.
  Drag({360, 640}, {260, 700}, 4);
  EXPECT_NEAR(content->anchoredPosition().x, -100, 1e-3);
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-6);
  EXPECT_EQ(watcher->begins, 1);
  EXPECT_EQ(watcher->ends, 1);
  EXPECT_FALSE(scroll->isDragging());
  // No inertia: nothing moves after the release.
  Step();
  EXPECT_NEAR(content->anchoredPosition().x, -100, 1e-3);
}

TEST_F(ScrollFixture, VerticalDragMovesContentAlongYOnlyAndIsUnrestricted) {
  scroll->horizontal = false;
  Drag({360, 640}, {400, 1240}, 3);  // far beyond the content's extent
  EXPECT_NEAR(content->anchoredPosition().x, 0, 1e-6);
  EXPECT_NEAR(content->anchoredPosition().y, 600, 1e-3);
}

TEST_F(ScrollFixture, AClampedDragStopsWhereTheContentsEdgeMeetsTheViews) {
  // The view is 600 wide; the content 1200 (covers the view) or 400 (stays inside it).
  struct Case {
    float width;
    float dragBy;
    float expectX;
  } cases[] = {
      {1200, -1000, -300}, {1200, 1000, 300}, {1200, -120, -120}, {400, 500, 100}, {400, -500, -100},
  };
  scroll->vertical = false;
  scroll->clamped = true;
  for (const Case& c : cases) {
    // Size and position are set again for each row, so that no row starts from where the last drag
    // ended.
    content->SetSizeDelta({c.width, 300});
    content->SetAnchoredPosition({0, 0});
    Drag({360, 640}, {360 + c.dragBy, 640}, 5);
    EXPECT_NEAR(content->anchoredPosition().x, c.expectX, 1e-3) << c.width << " by " << c.dragBy;
  }
  // Dragging back from an end moves at once: the press point is not lost beyond the end.
  content->SetSizeDelta({1200, 300});
  content->SetAnchoredPosition({0, 0});
  // This asks for -1000 but stops at -300. The next drag of +100 must then give -200; if the
  // excess had been kept, the content would not move yet.
  Drag({360, 640}, {-640, 640}, 5);
  Drag({360, 640}, {460, 640}, 2);
  EXPECT_NEAR(content->anchoredPosition().x, -200, 1e-3);
}

TEST_F(ScrollFixture, SmallMovesBelowTheThresholdAreNoDrag) {
  // The pointer travels only about 5.4 pixels, too little to begin a drag, so the content must not
  // creep either.
  Drag({360, 640}, {365, 642}, 2);
  EXPECT_EQ(watcher->begins, 0);
  EXPECT_EQ(content->anchoredPosition(), Vec2(0, 0));
}

TEST_F(ScrollFixture, DraggingFromAButtonInsideScrollsAndCancelsItsClick) {
  scroll->vertical = false;
  Image* img = AddImage("Buy", {0, 0}, {100, 100}, &content->transform());
  int clicks = 0;
  img->gameObject().AddComponent<Button>()->onClick.Add([&] { ++clicks; });
  // The release at x 380 is still over the button, which has moved along by 20. The click is
  // therefore lost to the drag and not to the pointer leaving the button.
  Drag({360, 640}, {380, 640}, 2);
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(content->anchoredPosition().x, 20, 1e-3);
  // The button has moved with the content: a tap at its new centre clicks it.
  Tap({380, 640});
  EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasFixture, PointerMessagesCarryPositions) {
  struct Pad : Behaviour {
    PointerEventData down, drag, up;
    static void RegisterMessages(MessageTable& t) {
      t.Add("OnPointerDown", &Pad::OnPointerDown);
      t.Add("OnDrag", &Pad::OnDrag);
      t.Add("OnPointerUp", &Pad::OnPointerUp);
    }
    // The handlers keep copies of the event, so that the values can be compared after the frames
    // have run.
    void OnPointerDown(PointerEventData& e) { down = e; }
    void OnDrag(PointerEventData& e) { drag = e; }
    void OnPointerUp(PointerEventData& e) { up = e; }
  };
  Pad* pad = AddImage("Joystick", {0, 0}, {300, 300})->gameObject().AddComponent<Pad>();
  InputFeed::PointerDown(360, 640);
  Step();
  InputFeed::PointerMove(380, 650);
  InputFeed::PointerMove(400, 660);
  Step();
  InputFeed::PointerUp(400, 660);
  Step();
  EXPECT_EQ(pad->down.position, Vec2(360, 640));
  EXPECT_EQ(pad->drag.position, Vec2(400, 660));
  // Two moves were fed in this frame. The delta is that of the last one, 400 - 380 and 660 - 650,
  // not the frame's total of (40, 20).
  EXPECT_EQ(pad->drag.delta, Vec2(20, 10));
  EXPECT_EQ(pad->drag.pressPosition, Vec2(360, 640));
  EXPECT_EQ(pad->up.position, Vec2(400, 660));
}

}  // namespace
}  // namespace zen::test
