// Per-frame input for game code: one pointer for mouse and first finger, touches for pinch,
// keys, the back action, the wheel and the quit request. State changes once per frame, in
// InputSystem::FrameBegin; events fed between frames (InputFeed) show in the next frame.
//
// Screen positions are in pixels with the origin at the bottom-left corner and y up.
#pragma once

#include <cstdint>
#include <span>

#include "platform/scene/math.h"

namespace zen {

/// Keys the game and tools read. Values are ours, not the platform's.
enum class KeyCode : uint16_t {
  None = 0,
  Backspace,
  Tab,
  Return,
  Escape,
  Space,
  Delete,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  UpArrow,
  DownArrow,
  RightArrow,
  LeftArrow,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Count
};

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen during this frame.
struct Touch {
  int fingerId = 0;
  Vec2 position;       // pixels, origin bottom-left
  Vec2 deltaPosition;  // movement since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

/// One pointer transition of this frame, in the order it happened (the UI event system replays them).
struct PointerEvent {
  enum class Kind : uint8_t { Down, Move, Up };
  Kind kind = Kind::Move;
  int button = 0;
  Vec2 position;
};

class Input {
 public:
  /// The pointer button went down during this frame (0 = left button or first finger).
  static bool GetMouseButtonDown(int button);
  /// The pointer button went up during this frame. A press and release in one frame show both.
  static bool GetMouseButtonUp(int button);
  /// The button is held at the end of this frame's events.
  static bool GetMouseButton(int button);
  /// Pointer position in pixels, origin bottom-left, y up; z is 0.
  static Vec3 mousePosition();
  /// Pointer movement since the previous frame, pixels.
  static Vec2 mouseDelta();
  /// Wheel movement of this frame; y positive away from the user.
  static Vec2 mouseScrollDelta();

  /// Fingers listed this frame, including those that ended during it.
  static int touchCount();
  /// Touch `index` (0..touchCount()-1); an empty touch with a log line when out of range.
  static Touch GetTouch(int index);
  /// When off, only the first finger down is tracked until it lifts. On by default.
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);

  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool GetKey(KeyCode key);
  /// The back action went down this frame: Escape on desktop, the device back key on phones.
  static bool GetBackDown();
  /// The window was asked to close (sticky until Reset).
  static bool quitRequested();

  /// This frame's pointer transitions, oldest first.
  static std::span<const PointerEvent> pointerEvents();

  /// Forgets all state and queued events (a new world, tests).
  static void Reset();
};

}  // namespace zen
