// The SDL event translation: window pixels to bottom-left pixels, back key, repeats, wheel.
#include "platform/input/internal/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/scene/world.h"

namespace zen {
namespace {

// Gives each test a hidden 200 x 100 window and a world with an InputSystem. Events are built by
// hand and passed straight to HandleSdlEvent, so nothing waits on SDL's own queue; the expected
// pixel values follow from the window's size.
class SdlInputTest : public ::testing::Test {
 protected:
  World w;
  SDL_Window* window = nullptr;
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("t", 0, 0, 200, 100, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    w.GetOrAddSubsystem<InputSystem>();
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, so the window may still be null here.
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Tests hand over their events first, run this one frame, and only then read Input.
  void Step() { w.Frame(1 / 60.f); }
  SDL_Event Button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  SDL_Event KeyEvent(Uint32 type, SDL_Scancode sc, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = Uint8(repeat);
    return e;
  }
};

TEST_F(SdlInputTest, MouseButtonsBecomeThePointerWithYUp) {
  internal::HandleSdlEvent(Button(SDL_MOUSEBUTTONDOWN, 20, 10));
  Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 20);
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 90);  // 100 - 10
  internal::HandleSdlEvent(Button(SDL_MOUSEBUTTONUP, 20, 10));
  Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(SdlInputTest, BackKeyAndEscapeAreTheBackActionAndRepeatsAreIgnored) {
  internal::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK));
  Step();
  EXPECT_TRUE(Input::GetBackDown());
  // The back key was never released, so this press of the other key must count on its own for the
  // action to go down again.
  internal::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  Step();
  EXPECT_TRUE(Input::GetBackDown());
  internal::HandleSdlEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
  internal::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_C));
  Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::C));
  internal::HandleSdlEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_C));
  // Escape was released before the previous frame, so a repeat taken for a press would start the
  // back action anew. The release of C in the same batch must still get through.
  internal::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, 1));
  Step();
  EXPECT_FALSE(Input::GetBackDown());
  EXPECT_FALSE(Input::GetKey(KeyCode::C));
}

TEST_F(SdlInputTest, FlippedWheelIsNegated) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = 2;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  internal::HandleSdlEvent(e);
  Step();
  EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, -2);
}

TEST_F(SdlInputTest, FingersBecomeTouchesInPixels) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 4;
  e.tfinger.windowID = SDL_GetWindowID(window);
  e.tfinger.x = 0.25f;
  // SDL gives finger positions as fractions of the window from its top left: 0.25 * 200 = 50
  // across, and 100 - 0.25 * 100 = 75 once y points up.
  e.tfinger.y = 0.25f;
  internal::HandleSdlEvent(e);
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 50);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 75);
}

TEST_F(SdlInputTest, QuitEventRequestsQuit) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  internal::HandleSdlEvent(e);
  Step();
  EXPECT_TRUE(Input::quitRequested());
}

}  // namespace
}  // namespace zen
