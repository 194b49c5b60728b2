/*
 * Collects platform input in a queue and turns it into a snapshot that holds still for a frame.
 * Enqueue only appends; RollInput clears what lasted one frame (button and key edges, wheel, back,
 * the event list), then applies the queue in order, and the Input methods read the result. Held
 * buttons, held keys and live touches carry over between rolls. All of it sits in one shared
 * InputState with no locking here, so callers must not enqueue and roll at the same time.
 */
#include "platform/input/input.h"

#include "platform/input/internal/input_state.h"
#include "platform/scene/log.h"

namespace zen {
namespace internal {

// Built on first use, so it also works when called during static initialisation.
InputState& State() {
  static InputState s = [] {
    InputState st;
    st.queue.reserve(256);
    st.frameEvents.reserve(64);
    return st;
  }();
  return s;
}

void Enqueue(const QueuedInput& e) { State().queue.push_back(e); }

namespace {

int FindTouch(const InputState& s, int fingerId) {
  for (int i = 0; i < s.touchCount; ++i)
    if (s.touches[i].touch.fingerId == fingerId) return i;
  return -1;
}

// Shifts the later touches down instead of swapping in the last, so touches stay in the order they
// began and index 0 is the oldest.
void RemoveTouch(InputState& s, int i) {
  for (int j = i + 1; j < s.touchCount; ++j) s.touches[j - 1] = s.touches[j];
  --s.touchCount;
}

void ApplyTouch(InputState& s, const QueuedInput& e) {
  int i = FindTouch(s, e.code);
  switch (e.phase) {
    case TouchPhase::Began: {
      // A finger refused here gets no slot, so its later moves and end are ignored too.
      if (i >= 0 || s.touchCount >= kMaxTouches) return;
      if (!s.multiTouch) {
        for (int j = 0; j < s.touchCount; ++j) {
          // A touch that ended this frame keeps its slot until the next roll, but it must not
          // block a new finger.
          TouchPhase p = s.touches[j].touch.phase;
          if (p != TouchPhase::Ended && p != TouchPhase::Canceled) return;  // one finger already down
        }
      }
      TouchSlot& t = s.touches[s.touchCount++];
      t = {};
      t.touch.fingerId = e.code;
      t.touch.position = e.position;
      t.touch.phase = TouchPhase::Began;
      t.framePosition = e.position;
      return;
    }
    case TouchPhase::Moved:
      if (i < 0) return;
      s.touches[i].touch.position = e.position;
      // A touch that began this frame stays Began even if it has already moved, so the start is
      // not lost.
      if (s.touches[i].touch.phase == TouchPhase::Stationary) s.touches[i].touch.phase = TouchPhase::Moved;
      return;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      if (i < 0) return;
      s.touches[i].touch.position = e.position;
      // A tap that starts and ends between two rolls would otherwise never be seen as Began. It
      // shows Began in this frame, Ended in the next, and is gone in the one after.
      if (s.touches[i].touch.phase == TouchPhase::Began)
        s.touches[i].endNextFrame = true;
      else
        s.touches[i].touch.phase = e.phase;
      return;
    case TouchPhase::Stationary:
      return;
  }
}

// Repeated downs of a held key raise no new edge. A press and release in one frame set both edges
// and leave the key not held.
void SetKey(InputState& s, int code, bool isDown) {
  if (code <= 0 || code >= int(KeyCode::Count)) return;
  size_t k = size_t(code);
  if (isDown && !s.keyHeld[k]) {
    s.keyHeld[k] = true;
    s.keyDown[k] = true;
    if (KeyCode(code) == KeyCode::Escape) s.back = true;
  } else if (!isDown && s.keyHeld[k]) {
    s.keyHeld[k] = false;
    s.keyUp[k] = true;
  }
}

}  // namespace

void RollInput() {
  InputState& s = State();
  for (int b = 0; b < kMouseButtons; ++b) s.down[b] = s.up[b] = false;
  s.keyDown.reset();
  s.keyUp.reset();
  s.wheel = 0;
  s.back = false;
  s.frameEvents.clear();
  // Taken before the queue is applied, so that the pointer delta covers the whole frame.
  s.framePointer = s.pointer;

  // Touches that ended last frame leave; the rest start this frame stationary.
  for (int i = 0; i < s.touchCount;) {
    TouchSlot& t = s.touches[i];
    if (t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled) {
      // The next touch has moved into index i, so i must not advance.
      RemoveTouch(s, i);
      continue;
    }
    t.framePosition = t.touch.position;
    t.touch.phase = t.endNextFrame ? TouchPhase::Ended : TouchPhase::Stationary;
    t.endNextFrame = false;
    ++i;
  }

  for (const QueuedInput& e : s.queue) {
    switch (e.kind) {
      case QueuedInput::Kind::PointerDown:
        s.pointer = e.position;
        // The held check drops a second down of the same button, as the one below drops an up
        // without a down; the pointer position is updated either way.
        if (e.code >= 0 && e.code < kMouseButtons && !s.held[e.code]) {
          s.held[e.code] = s.down[e.code] = true;
          s.frameEvents.push_back({PointerEvent::Kind::Down, e.code, e.position});
        }
        break;
      case QueuedInput::Kind::PointerMove:
        s.pointer = e.position;
        // Moves are kept in sequence with downs and ups, so a whole drag within one frame can be
        // replayed from the events.
        s.frameEvents.push_back({PointerEvent::Kind::Move, 0, e.position});
        break;
      case QueuedInput::Kind::PointerUp:
        s.pointer = e.position;
        if (e.code >= 0 && e.code < kMouseButtons && s.held[e.code]) {
          s.held[e.code] = false;
          s.up[e.code] = true;
          s.frameEvents.push_back({PointerEvent::Kind::Up, e.code, e.position});
        }
        break;
      case QueuedInput::Kind::Key:
        SetKey(s, e.code, e.down);
        break;
      case QueuedInput::Kind::Wheel:
        s.wheel += e.value;
        break;
      case QueuedInput::Kind::Touch:
        ApplyTouch(s, e);
        break;
      case QueuedInput::Kind::Back:
        // Back arrives as a single event, so Escape gets both edges in the same frame while its
        // held state is left alone.
        s.back = true;
        s.keyDown[size_t(KeyCode::Escape)] = true;
        s.keyUp[size_t(KeyCode::Escape)] = true;
        break;
      case QueuedInput::Kind::Quit:
        // Not cleared by later rolls; it stays set until Reset.
        s.quit = true;
        break;
    }
  }
  s.queue.clear();
  // Net movement only: going from 10 to 25 and back to 18 gives 8.
  s.pointerDelta = s.pointer - s.framePointer;
  for (int i = 0; i < s.touchCount; ++i) {
    TouchSlot& t = s.touches[i];
    // Movement during a touch's first frame shows in its position but not in its delta.
    t.touch.deltaPosition = t.touch.phase == TouchPhase::Began ? Vec2{} : t.touch.position - t.framePosition;
  }
}

}  // namespace internal

using internal::State;

// These checks run before the arrays are indexed, so an invalid button or key simply reads as
// false.
static bool ValidButton(int b) { return b >= 0 && b < internal::kMouseButtons; }
static bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }

bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && State().down[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && State().up[button]; }
bool Input::GetMouseButton(int button) { return ValidButton(button) && State().held[button]; }
Vec3 Input::mousePosition() { return {State().pointer.x, State().pointer.y, 0}; }
Vec2 Input::mouseDelta() { return State().pointerDelta; }
Vec2 Input::mouseScrollDelta() { return {0, State().wheel}; }

int Input::touchCount() { return State().touchCount; }

// A bad index logs a warning and yields a default Touch.
Touch Input::GetTouch(int index) {
  if (index < 0 || index >= State().touchCount) {
    Log::Warningf("Input::GetTouch: index %d out of range (%d touches)", index, State().touchCount);
    return {};
  }
  return State().touches[index].touch;
}

bool Input::multiTouchEnabled() { return State().multiTouch; }

void Input::SetMultiTouchEnabled(bool enabled) {
  auto& s = State();
  s.multiTouch = enabled;
  if (!enabled) {
    // Keep only the first finger; the others are dropped at once.
    if (s.touchCount > 1) s.touchCount = 1;
  }
}

bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && State().keyDown[size_t(key)]; }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && State().keyUp[size_t(key)]; }
bool Input::GetKey(KeyCode key) { return ValidKey(key) && State().keyHeld[size_t(key)]; }
bool Input::GetBackDown() { return State().back; }
bool Input::quitRequested() { return State().quit; }

// The span looks into the live event list, so it must not be kept past the next RollInput or
// Reset.
std::span<const PointerEvent> Input::pointerEvents() { return State().frameEvents; }

// Also discards events still queued. The touch slots need no clearing, because a slot is reset
// when a touch begins in it.
void Input::Reset() {
  auto& s = State();
  s.queue.clear();
  s.frameEvents.clear();
  s.pointer = s.pointerDelta = s.framePointer = {};
  for (int b = 0; b < internal::kMouseButtons; ++b) s.held[b] = s.down[b] = s.up[b] = false;
  s.keyHeld.reset();
  s.keyDown.reset();
  s.keyUp.reset();
  s.wheel = 0;
  s.back = s.quit = false;
  s.multiTouch = true;
  s.touchCount = 0;
}

}  // namespace zen
