// Per-frame input state: what a frame sees of the events fed before it.
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include "platform/input/input_feed.h"
#include "platform/input/input_system.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace zen {
namespace {

// Input events are queued with InputFeed, a frame is run, and the state that Input reports for
// that frame is checked. Step() is the dividing line: events fed before it appear in that frame,
// presses, releases, deltas and wheel movement last for one frame, and held buttons, keys and
// touches persist until they are released. The input system is added to the World in SetUp(), so
// it is in place before any event is fed.
class InputTest : public ::testing::Test {
 protected:
  World w;
  void SetUp() override { w.GetOrAddSubsystem<InputSystem>(); }
  void Step() { w.Frame(1 / 60.f); }
};

TEST_F(InputTest, PressAndReleaseInOneFrameAreBothVisibleThenClear) {
  InputFeed::PointerDown(10, 20);
  InputFeed::PointerUp(30, 40);
  Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The held state is what remains after all the frame's events, so it is already false, while the
  // down and up flags still record both changes.
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition().x, 30);
  EXPECT_EQ(Input::mousePosition().y, 40);
  ASSERT_EQ(Input::pointerEvents().size(), 2u);
  EXPECT_EQ(Input::pointerEvents()[0].kind, PointerEvent::Kind::Down);
  // The event list keeps the place of each event, although mousePosition() gives just the last
  // one.
  EXPECT_EQ(Input::pointerEvents()[0].position, Vec2(10, 20));
  Step();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::pointerEvents().empty());
}

TEST_F(InputTest, HeldButtonAndDeltaAcrossFrames) {
  InputFeed::PointerDown(100, 100);
  Step();
  EXPECT_TRUE(Input::GetMouseButton(0));
  InputFeed::PointerMove(110, 95);
  InputFeed::PointerMove(120, 90);
  Step();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  // The delta adds up both moves of the frame: 120 - 100 and 90 - 100.
  EXPECT_EQ(Input::mouseDelta(), Vec2(20, -10));
  Step();
  EXPECT_EQ(Input::mouseDelta(), Vec2(0, 0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  // A second down while held is not a new press.
  InputFeed::PointerDown(120, 90);
  Step();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

TEST_F(InputTest, EventsFedDuringAFrameShowInTheNextOne) {
  struct Feeder : Behaviour {
    int updates = 0;
    bool sawDown = false;
    void Update() override {
      // The key is fed once, from inside the first frame's update. Reading it on the next line
      // must still give false, so that all objects see the same input throughout a frame.
      if (updates++ == 0) InputFeed::Key(KeyCode::C, true);
      sawDown = Input::GetKeyDown(KeyCode::C);
    }
  };
  auto* f = GameObject::Create("feeder")->AddComponent<Feeder>();
  Step();
  EXPECT_FALSE(f->sawDown);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::C));
  Step();
  EXPECT_TRUE(f->sawDown);
}

TEST_F(InputTest, KeysDownUpAndHeld) {
  InputFeed::Key(KeyCode::C, true);
  Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::C));
  EXPECT_TRUE(Input::GetKey(KeyCode::C));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::D));
  Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::C));
  // Nothing was fed for this frame: the key counts as held until its release arrives.
  EXPECT_TRUE(Input::GetKey(KeyCode::C));
  InputFeed::Key(KeyCode::C, false);
  Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::C));
  EXPECT_FALSE(Input::GetKey(KeyCode::C));
}

TEST_F(InputTest, BackComesFromEscapeAndFromTheBackKey) {
  InputFeed::Key(KeyCode::Escape, true);
  Step();
  EXPECT_TRUE(Input::GetBackDown());
  InputFeed::Key(KeyCode::Escape, false);
  Step();
  EXPECT_FALSE(Input::GetBackDown());

  // Back() is a complete press on its own. It shows up as Escape for one frame and is gone in the
  // next, without a release being fed.
  InputFeed::Back();
  Step();
  EXPECT_TRUE(Input::GetBackDown());
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  Step();
  EXPECT_FALSE(Input::GetBackDown());
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(InputTest, WheelIsPerFrame) {
  InputFeed::Wheel(1);
  InputFeed::Wheel(0.5f);
  Step();
  // Both turns within the frame are added up: 1 + 0.5.
  EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 1.5f);
  Step();
  EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 0);
}

TEST_F(InputTest, TwoFingerTouchesWithPhasesAndDeltas) {
  InputFeed::Touch(7, TouchPhase::Began, 100, 100);
  InputFeed::Touch(9, TouchPhase::Began, 200, 200);
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  InputFeed::Touch(9, TouchPhase::Moved, 230, 180);
  Step();
  // A finger without an event in this frame stays in the list as stationary.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vec2(30, -20));
  InputFeed::Touch(7, TouchPhase::Ended, 100, 100);
  Step();
  // A lifted finger is listed for one more frame, so that its Ended phase can be seen. After that
  // finger 9 moves from index 1 to index 0, so follow a finger by fingerId and not by index.
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 9);
}

TEST_F(InputTest, TapWithinOneFrameShowsBeganThenEnded) {
  InputFeed::Touch(1, TouchPhase::Began, 5, 5);
  InputFeed::Touch(1, TouchPhase::Ended, 5, 5);
  // A touch has a single phase per frame, unlike the mouse with its separate down and up flags.
  // The Ended phase therefore has to wait for the next frame, and the touch disappears in the
  // third.
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, OneTouchSwitchKeepsOnlyTheFirstFinger) {
  Input::SetMultiTouchEnabled(false);
  InputFeed::Touch(1, TouchPhase::Began, 10, 10);
  InputFeed::Touch(2, TouchPhase::Began, 50, 50);
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  // The ignored finger's moves and lift change nothing.
  InputFeed::Touch(2, TouchPhase::Moved, 60, 60);
  InputFeed::Touch(2, TouchPhase::Ended, 60, 60);
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

  // Switching off while two fingers are down drops the second at once.
  Input::SetMultiTouchEnabled(true);
  InputFeed::Touch(3, TouchPhase::Began, 70, 70);
  Step();
  // Finger 1 has been down since the start, so it and finger 3 make two.
  ASSERT_EQ(Input::touchCount(), 2);
  Input::SetMultiTouchEnabled(false);
  // There is no Step() before this check: the switch takes effect immediately.
  EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTest, NewInputSystemStartsClean) {
  InputFeed::PointerDown(1, 1);
  Step();
  // The press must be seen here first, or the check on the new system would prove nothing.
  ASSERT_TRUE(Input::GetMouseButton(0));
  World other;
  other.MakeCurrent();
  other.GetOrAddSubsystem<InputSystem>();
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The fixture's world is made current again before the local one is destroyed at the end of the
  // test.
  w.MakeCurrent();
}

TEST_F(InputTest, QuitIsSticky) {
  InputFeed::Quit();
  Step();
  EXPECT_TRUE(Input::quitRequested());
  Step();
  // No second request was fed; unlike a key press, the quit flag is not cleared by the next frame.
  EXPECT_TRUE(Input::quitRequested());
}

}  // namespace
}  // namespace zen
