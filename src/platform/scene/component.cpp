/*
 * Forwards a component's calls to its game object and world, and supplies the memory for coroutine
 * frames. Identity and messages go to the game object, while enabling and coroutines go to the
 * world, with the component as the routines' owner. Frames come from per-size free lists that
 * FreeRoutineFrame refills and AllocateRoutineFrame empties first.
 */
#include "platform/scene/component.h"

#include <new>

#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace zen {

Component::~Component() = default;

const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

// The flag changes before the world is told. Without a game object only the flag changes; setting
// the same value again does nothing.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (gameObject_) gameObject_->world().ChangeEnabled(*this, enabled);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

// Needs an attached game object, as the pointer is used unchecked.
RoutineHandle Component::StartCoroutine(Routine r) {
  return gameObject_->world().StartRoutine(this, std::move(r));
}
void Component::StopCoroutine(RoutineHandle h) { gameObject_->world().StopRoutine(this, h); }
void Component::StopAllCoroutines() { gameObject_->world().StopRoutines(this); }

void Component::SendMessage(std::string_view name) { gameObject_->SendMessage(name); }

namespace internal {
namespace {

// Frames up to kLargestPooled bytes are kept in free lists by 64-byte size class and reused; the
// game's routines are small and few sizes occur. Routines live on the main thread.
constexpr std::size_t kClass = 64, kLargestPooled = 2048;
struct FreeFrame {
  FreeFrame* next;
};
// Class 32 holds 2048-byte frames, hence the extra entry: indices run from 0 to 32.
FreeFrame* g_freeFrames[kLargestPooled / kClass + 1] = {};

// Rounds up: 64 bytes give class 1, 65 give class 2.
std::size_t ClassOf(std::size_t size) { return (size + kClass - 1) / kClass; }

}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  if (size > kLargestPooled) return ::operator new(size);
  FreeFrame*& head = g_freeFrames[ClassOf(size)];
  if (FreeFrame* f = head) {
    head = f->next;
    return f;
  }
  // Allocates the full class size, so the block can later serve any frame of that class.
  return ::operator new(ClassOf(size) * kClass);
}

// The size must fall in the class the frame was allocated with, or the block lands in the wrong
// list.
void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  if (size > kLargestPooled) {
    ::operator delete(frame);
    return;
  }
  FreeFrame*& head = g_freeFrames[ClassOf(size)];
  // The link is written into the freed frame itself, so the lists need no memory of their own.
  // Pooled blocks are not returned to the heap.
  head = new (frame) FreeFrame{head};
}

}  // namespace internal

void Routine::promise_type::unhandled_exception() {
  Log::Error("a routine threw an exception");
  // An exception leaving a routine ends the process, after the log line.
  std::terminate();
}

namespace internal {
void BeginWait(RoutineEntry* e, std::coroutine_handle<> h, WaitKind kind, double seconds) {
  World::Get().BeginWait(e, h, kind, seconds);
}
}  // namespace internal

}  // namespace zen
