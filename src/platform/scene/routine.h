// Routines: C++20 coroutines resumed by the world's frame loop.
//
//   Routine Blink() {
//     co_await WaitForSeconds(0.2f);   // scaled game clock; frozen at time scale 0
//     co_await NextFrame{};            // after Update of the next frame
//     co_await WaitForFixedUpdate{};   // after the next physics step
//     co_await WaitForEndOfFrame{};    // after rendering of this frame
//     co_await WaitUntil([&] { return ready; });
//     co_await OtherRoutine();         // runs another routine to its end
//   }
//   StartCoroutine(Blink());
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace zen {

class Component;

namespace internal {
enum class WaitKind : uint8_t { None, Seconds, Realtime, NextFrame, EndOfFrame, FixedStep, Until };

struct RoutineEntry {
  std::coroutine_handle<> root;
  std::coroutine_handle<> resume;  // innermost suspended routine
  Component* owner = nullptr;
  std::function<bool()> until;
  double resumeAt = 0;
  uint64_t serial = 0;  // when the current wait began, in scheduler scans
  int64_t frame = 0;    // frame in which the current wait began
  uint32_t id = 0;
  WaitKind kind = WaitKind::None;
  bool running = false;
  bool stopRequested = false;
  bool done = false;
};

/// Called by waits: records what the entry waits for.
void BeginWait(RoutineEntry* e, std::coroutine_handle<> h, WaitKind kind, double seconds);

/// Coroutine frames come from per-size free lists: a routine started for every hit (a re-arm
/// wait) would otherwise cost a heap allocation each time.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace internal

/// A started routine; used to stop it.
struct RoutineHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    internal::RoutineEntry* entry = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.continuation) return p.continuation;
        if (p.entry) p.entry->done = true;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    static void* operator new(std::size_t size) { return internal::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
      internal::FreeRoutineFrame(frame, size);
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  /// Hands over ownership of the coroutine frame.
  Handle Release() { return std::exchange(h_, {}); }
  bool valid() const { return bool(h_); }

  // Awaiting a routine runs it inside the awaiting one, sharing its owner.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    h_.promise().entry = parent.promise().entry;
    h_.promise().continuation = parent;
    return h_;
  }
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

namespace internal {
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
}  // namespace internal

/// Resumes once `seconds` of scaled game time have passed (at the earliest in the next frame).
struct WaitForSeconds : internal::WaitBase {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    internal::BeginWait(h.promise().entry, h, internal::WaitKind::Seconds, seconds);
  }
};
/// Resumes once `seconds` of real time have passed, whatever the time scale.
struct WaitForSecondsRealtime : internal::WaitBase {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    internal::BeginWait(h.promise().entry, h, internal::WaitKind::Realtime, seconds);
  }
};
/// Resumes after Update of the next frame.
struct NextFrame : internal::WaitBase {
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    internal::BeginWait(h.promise().entry, h, internal::WaitKind::NextFrame, 0);
  }
};
/// Resumes at the end of the current frame, after rendering.
struct WaitForEndOfFrame : internal::WaitBase {
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    internal::BeginWait(h.promise().entry, h, internal::WaitKind::EndOfFrame, 0);
  }
};
/// Resumes after the next physics step.
struct WaitForFixedUpdate : internal::WaitBase {
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    internal::BeginWait(h.promise().entry, h, internal::WaitKind::FixedStep, 0);
  }
};
/// Resumes on the first frame (after Update) on which `pred` answers true.
struct WaitUntil {
  std::function<bool()> pred;
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const { return pred(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    h.promise().entry->until = std::move(pred);
    internal::BeginWait(h.promise().entry, h, internal::WaitKind::Until, 0);
  }
  void await_resume() const noexcept {}
};

}  // namespace zen
