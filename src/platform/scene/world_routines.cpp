// Routines (coroutines owned by components): starting and stopping them, and resuming each at the
// point of the frame its wait names.
#include <cassert>

#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace zen {

// Runs the routine at once, up to its first wait, before returning. If it finishes in that
// stretch, the handle names nothing any more and stopping it does nothing.
RoutineHandle World::StartRoutine(Component* owner, Routine r) {
  if (!r.valid()) return {};
  if (!owner || !owner->gameObject_ || !owner->gameObject_->activeInHierarchy_) {
    Log::Warningf("a routine could not start because %s is inactive",
                  owner && owner->gameObject_ ? owner->gameObject_->name().c_str() : "its object");
    return {};
  }
  std::unique_ptr<internal::RoutineEntry> e;
  if (!freeEntries_.empty()) {
    e = std::move(freeEntries_.back());
    freeEntries_.pop_back();
    *e = internal::RoutineEntry{};
  } else {
    e = std::make_unique<internal::RoutineEntry>();
  }
  auto h = r.Release();
  e->root = h;
  e->resume = h;
  e->owner = owner;
  e->id = ++nextRoutineId_;
  // Id 0 stands for an empty handle, so it is skipped when the counter wraps from 4294967295 to 0.
  if (e->id == 0) e->id = ++nextRoutineId_;
  h.promise().entry = e.get();
  // The entry's address is stable, while `routines_` may grow if the routine starts others, so the
  // raw pointer is used across the resume.
  internal::RoutineEntry* raw = e.get();
  routines_.push_back(std::move(e));
  owner->routineCount_++;
  RoutineHandle handle{raw->id};
  raw->running = true;
  raw->resume.resume();
  raw->running = false;
  if (raw->done || raw->stopRequested) {
    for (size_t i = routines_.size(); i-- > 0;)
      if (routines_[i].get() == raw) {
        FinishEntry(routines_[i]);
        break;
      }
  }
  return handle;
}

void World::BeginWait(internal::RoutineEntry* e, std::coroutine_handle<> h, internal::WaitKind kind,
                      double seconds) {
  assert(e && "waits only work inside routines started with StartCoroutine");
  e->resume = h;
  e->kind = kind;
  // Stamps the wait with the current scan. A routine that waits for a fixed step again during scan
  // 7 stores 7, is passed over for the rest of that scan and becomes eligible in scan 8.
  e->serial = scanSerial_;
  e->frame = Time::frameCount();
  // Realtime waits count on the unscaled clock, so a time scale of 0 does not hold them up. At
  // time 3, a wait of 1.5 seconds is due at 4.5.
  e->resumeAt =
      (kind == internal::WaitKind::Realtime ? double(Time::unscaledTime()) : Time::timeAsDouble()) + seconds;
}

// Unlinks the routine completely before destroying its frame, and leaves `slot` null for
// CompactLists. The entry is kept for reuse by StartRoutine.
void World::FinishEntry(std::unique_ptr<internal::RoutineEntry>& slot) {
  internal::RoutineEntry* e = slot.get();
  if (e->owner) e->owner->routineCount_--;
  e->owner = nullptr;
  auto root = e->root;
  e->root = {};
  e->until = nullptr;
  freeEntries_.push_back(std::move(slot));
  listsDirty_ = true;
  if (root) root.destroy();  // last: locals' destructors may start or stop routines
}

void World::StopRoutine(Component* owner, RoutineHandle h) {
  if (!h) return;
  for (auto& slot : routines_) {
    if (!slot || slot->id != h.id || slot->owner != owner) continue;
    if (slot->running) {
      // A coroutine may only be destroyed while suspended, so a routine that stops itself is just
      // marked; whoever resumed it finishes the entry when control returns.
      slot->stopRequested = true;
    } else {
      FinishEntry(slot);
      listsDirty_ = true;
    }
    return;
  }
}

void World::StopRoutines(Component* owner) {
  if (!owner || owner->routineCount_ == 0) return;
  for (auto& slot : routines_) {
    if (!slot || slot->owner != owner) continue;
    if (slot->running) {
      // Frees the owner link now: the owner may be gone before the routine returns.
      slot->stopRequested = true;
      owner->routineCount_--;
      // With the owner cleared, FinishEntry will not lower its count a second time.
      slot->owner = nullptr;
    } else {
      FinishEntry(slot);
      listsDirty_ = true;
    }
  }
}

size_t World::routineCount() const {
  size_t n = 0;
  for (auto& e : routines_)
    if (e && !e->done && !e->stopRequested) ++n;
  return n;
}

void World::ResumeRoutines(internal::WaitKind which) {
  using internal::WaitKind;
  uint64_t limit = ++scanSerial_;
  int64_t frame = Time::frameCount();
  double now = Time::timeAsDouble();
  double real = Time::unscaledTime();
  // Routines started during the scan are left out; they have already run to their first wait.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    internal::RoutineEntry* e = routines_[i].get();
    if (!e || e->done || e->stopRequested || e->running || e->serial >= limit) continue;
    bool go = false;
    switch (e->kind) {
      case WaitKind::Seconds:
        // The frame check makes even a wait of 0 seconds last until the next frame.
        go = which == WaitKind::NextFrame && e->frame < frame && now >= e->resumeAt;
        break;
      case WaitKind::Realtime:
        go = which == WaitKind::NextFrame && e->frame < frame && real >= e->resumeAt;
        break;
      case WaitKind::NextFrame:
        go = which == WaitKind::NextFrame && e->frame < frame;
        break;
      case WaitKind::Until:
        // The condition is asked once per frame, in the scan after Update, and has no frame check:
        // a wait begun during Update can end in that same frame.
        go = which == WaitKind::NextFrame && e->until && e->until();
        break;
      case WaitKind::EndOfFrame:
        go = which == WaitKind::EndOfFrame;
        break;
      case WaitKind::FixedStep:
        go = which == WaitKind::FixedStep;
        break;
      case WaitKind::None:
        break;
    }
    if (!go) continue;
    // Reset before resuming, so a routine that suspends without a new BeginWait is not picked up
    // again by a stale wait.
    e->kind = WaitKind::None;
    e->until = nullptr;
    e->running = true;
    e->resume.resume();
    e = routines_[i].get();  // the vector may have grown; the entry itself is stable
    e->running = false;
    if (e->done || e->stopRequested) {
      FinishEntry(routines_[i]);
      listsDirty_ = true;
    }
  }
}

}  // namespace zen
