// The one way events enter input: the platform event pump and the automation interface both
// call these between frames; the next InputSystem::FrameBegin turns them into frame state.
// Positions are pixels with the origin bottom-left, y up (as Input reports them).
#pragma once

#include "platform/input/input.h"

namespace zen {

class InputFeed {
 public:
  static void PointerDown(float x, float y, int button = 0);
  static void PointerMove(float x, float y);
  static void PointerUp(float x, float y, int button = 0);
  static void Key(KeyCode code, bool down);
  /// Wheel steps, positive away from the user.
  static void Wheel(float dy);
  /// A finger event; `phase` Began, Moved, Ended or Canceled (Stationary is ignored).
  static void Touch(int fingerId, TouchPhase phase, float x, float y);
  /// The back action (device back key): reads as a press and release of Escape.
  static void Back();
  static void Quit();
};

}  // namespace zen
