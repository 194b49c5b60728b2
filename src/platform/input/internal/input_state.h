// Shared state behind Input, InputFeed and InputSystem. Not for game code.
#pragma once

#include <bitset>
#include <vector>

#include "platform/input/input.h"

namespace zen::internal {

struct QueuedInput {
  enum class Kind : uint8_t { PointerDown, PointerMove, PointerUp, Key, Wheel, Touch, Back, Quit };
  Kind kind;
  int code = 0;  // button, key or finger id
  bool down = false;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;
  float value = 0;
};

struct TouchSlot {
  Touch touch;
  Vec2 framePosition;         // position at the start of this frame
  bool endNextFrame = false;  // began and ended within one frame: report Began now, Ended next frame
};

constexpr int kMouseButtons = 3;
constexpr int kMaxTouches = 10;

struct InputState {
  std::vector<QueuedInput> queue;
  std::vector<PointerEvent> frameEvents;
  Vec2 pointer, pointerDelta, framePointer;
  bool held[kMouseButtons] = {};
  bool down[kMouseButtons] = {};
  bool up[kMouseButtons] = {};
  std::bitset<size_t(KeyCode::Count)> keyHeld, keyDown, keyUp;
  float wheel = 0;
  bool back = false;
  bool quit = false;
  bool multiTouch = true;
  TouchSlot touches[kMaxTouches];
  int touchCount = 0;
};

InputState& State();
void Enqueue(const QueuedInput& e);
/// Turns the queued events into this frame's state.
void RollInput();

}  // namespace zen::internal
