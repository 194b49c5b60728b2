/*
 * Turns each SDL event into at most one InputFeed call, so game code never sees SDL types or
 * window coordinates. HandleSdlEvent picks the case by event type, converts positions through
 * ScaleOf, and maps buttons and scancodes to the engine's own numbers. Whatever has no mapping is
 * dropped before it reaches the queue. ConfigureSdlInputHints decides which events SDL produces at
 * all, and the cases here count on those settings.
 */
#include "platform/input/internal/sdl_input.h"

#include "platform/input/input_feed.h"

namespace zen::internal {

namespace {

// Drawable size of a window and its ratio to window coordinates (high-density displays).
struct WindowScale {
  float drawW = 0, drawH = 0, sx = 1, sy = 1;
};

WindowScale ScaleOf(Uint32 windowId) {
  WindowScale r;
  SDL_Window* w = SDL_GetWindowFromID(windowId);
  if (!w) return r;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GL_GetDrawableSize(w, &dw, &dh);
  // Without a drawable size the window size stands in, which makes the ratio 1.
  if (dw <= 0 || dh <= 0) {
    dw = ww;
    dh = wh;
  }
  r.drawW = float(dw);
  r.drawH = float(dh);
  if (ww > 0 && wh > 0) {
    r.sx = float(dw) / float(ww);
    r.sy = float(dh) / float(wh);
  }
  return r;
}

// Window coordinates (top-left origin) to drawable pixels with a bottom-left origin.
Vec2 FromWindow(Uint32 windowId, float x, float y) {
  WindowScale s = ScaleOf(windowId);
  // The flip uses the drawable height, after scaling. In an 800x600 window with a 1600x1200
  // drawable, (100, 100) becomes (200, 1000).
  return {x * s.sx, s.drawH - y * s.sy};
}

// The results 0 to 2 fit the kMouseButtons entries of InputState; -1 tells HandleSdlEvent to drop
// the button.
int MouseButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// The range shortcuts need KeyCode to list letters, 1 to 9 and F1 to F12 in SDL's order.
// SDL_SCANCODE_C is two past A, so it gives KeyCode::A + 2, which is C.
KeyCode FromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return KeyCode(int(KeyCode::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return KeyCode(int(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return KeyCode(int(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    // SDL places 0 after 9, while KeyCode places Alpha0 before Alpha1, so it can't join the digit
    // range.
    case SDL_SCANCODE_0:
      return KeyCode::Alpha0;
    case SDL_SCANCODE_BACKSPACE:
      return KeyCode::Backspace;
    case SDL_SCANCODE_TAB:
      return KeyCode::Tab;
    case SDL_SCANCODE_RETURN:
      return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE:
      return KeyCode::Escape;
    case SDL_SCANCODE_SPACE:
      return KeyCode::Space;
    case SDL_SCANCODE_DELETE:
      return KeyCode::Delete;
    case SDL_SCANCODE_UP:
      return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN:
      return KeyCode::DownArrow;
    case SDL_SCANCODE_RIGHT:
      return KeyCode::RightArrow;
    case SDL_SCANCODE_LEFT:
      return KeyCode::LeftArrow;
    case SDL_SCANCODE_LSHIFT:
      return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL:
      return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return KeyCode::RightControl;
    case SDL_SCANCODE_LALT:
      return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT:
      return KeyCode::RightAlt;
    default:
      return KeyCode::None;
  }
}

}  // namespace

void ConfigureSdlInputHints() {
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // The pointer comes from mouse events, which SDL synthesises from the first finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  // A real mouse must not also appear as a finger, or one click would feed both the pointer and a
  // touch.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void HandleSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = MouseButton(e.button.button);
      if (b < 0) return;
      Vec2 p = FromWindow(e.button.windowID, float(e.button.x), float(e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN)
        InputFeed::PointerDown(p.x, p.y, b);
      else
        InputFeed::PointerUp(p.x, p.y, b);
      return;
    }
    case SDL_MOUSEMOTION: {
      Vec2 p = FromWindow(e.motion.windowID, float(e.motion.x), float(e.motion.y));
      InputFeed::PointerMove(p.x, p.y);
      return;
    }
    case SDL_MOUSEWHEEL: {
      float dy = e.wheel.preciseY;
      // A flipped wheel reports the opposite sign; negating it keeps positive away from the user.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      InputFeed::Wheel(dy);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger coordinates are 0..1 of the window, top-left origin.
      WindowScale s = ScaleOf(e.tfinger.windowID);
      // These coordinates are fractions, so they scale by the drawable size directly and don't
      // need sx and sy.
      float x = e.tfinger.x * s.drawW;
      float y = s.drawH - e.tfinger.y * s.drawH;
      TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                  : TouchPhase::Moved;
      InputFeed::Touch(int(e.tfinger.fingerId), phase, x, y);
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat sends further key-down events while a key is held; only the first one is a
      // press.
      if (e.key.repeat) return;
      if (e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        // Back stands for press and release together, so the key-up adds nothing and is swallowed.
        if (e.type == SDL_KEYDOWN) InputFeed::Back();
        return;
      }
      KeyCode k = FromScancode(e.key.keysym.scancode);
      if (k != KeyCode::None) InputFeed::Key(k, e.type == SDL_KEYDOWN);
      return;
    }
    case SDL_QUIT:
      InputFeed::Quit();
      return;
    default:
      return;
  }
}

}  // namespace zen::internal
