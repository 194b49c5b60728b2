/*
 * Packs each call into one QueuedInput and hands it to Enqueue, so no frame state changes until
 * RollInput works through the queue.
 */
#include "platform/input/input_feed.h"

#include "platform/input/internal/input_state.h"

namespace zen {

using internal::QueuedInput;

void InputFeed::PointerDown(float x, float y, int button) {
  internal::Enqueue({QueuedInput::Kind::PointerDown, button, true, TouchPhase::Began, {x, y}});
}
void InputFeed::PointerMove(float x, float y) {
  internal::Enqueue({QueuedInput::Kind::PointerMove, 0, false, TouchPhase::Moved, {x, y}});
}
void InputFeed::PointerUp(float x, float y, int button) {
  internal::Enqueue({QueuedInput::Kind::PointerUp, button, false, TouchPhase::Ended, {x, y}});
}
// `code` carries the key here, the button for pointer events and the finger id for touches.
void InputFeed::Key(KeyCode code, bool down) { internal::Enqueue({QueuedInput::Kind::Key, int(code), down}); }
void InputFeed::Wheel(float dy) {
  // `value` is the last member, so it is set by name instead of listing every field before it.
  QueuedInput e{QueuedInput::Kind::Wheel};
  e.value = dy;
  internal::Enqueue(e);
}
void InputFeed::Touch(int fingerId, TouchPhase phase, float x, float y) {
  internal::Enqueue({QueuedInput::Kind::Touch, fingerId, false, phase, {x, y}});
}
void InputFeed::Back() { internal::Enqueue({QueuedInput::Kind::Back}); }
void InputFeed::Quit() { internal::Enqueue({QueuedInput::Kind::Quit}); }

}  // namespace zen
