/*
 * Turns handle calls into changes on the pooled tween record. Each call looks the record up again
 * through the current world's TweenSystem, so with no world, no system or a stale handle it
 * quietly does nothing. Setters only store values, which the system reads when it renders; ending
 * a tween and building a sequence are passed on to the system.
 */
#include "platform/tween/tween.h"

#include "platform/scene/log.h"
#include "platform/tween/internal/tween_data.h"
#include "platform/tween/tween_system.h"

namespace zen {

using internal::TweenData;

namespace {

TweenSystem* System() {
  World* w = World::Current();
  return w ? w->GetSubsystem<TweenSystem>() : nullptr;
}

// The pointer is for immediate use: once the tween ends, its record may be recycled for another
// one.
TweenData* Data(const Tween& t) {
  TweenSystem* s = System();
  return s ? s->Find(t) : nullptr;
}

}  // namespace

bool Tween::IsActive() const { return Data(*this) != nullptr; }

bool Tween::IsPlaying() const {
  TweenData* d = Data(*this);
  return d && !d->paused;
}

// Before it has started, a speed-based tween answers its speed here.
float Tween::duration() const {
  TweenData* d = Data(*this);
  return d ? d->duration : 0.f;
}

// Not wrapped per loop: it keeps growing across loops.
float Tween::elapsed() const {
  TweenData* d = Data(*this);
  return d ? float(d->position) : 0.f;
}

Tween Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) const {
  if (TweenData* d = Data(*this)) {
    if (d->kind == internal::TweenKind::Sequence) return *this;  // sequences run linearly
    d->ease = ease;
    d->overshoot = overshootOrAmplitude;
    d->period = period;
  }
  return *this;
}

Tween Tween::SetDelay(float seconds) const {
  // For a tween inside a sequence, set this before adding it: the sequence's length is worked out
  // at that moment.
  if (TweenData* d = Data(*this)) d->delay = seconds < 0 ? 0 : seconds;
  return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
  if (TweenData* d = Data(*this)) {
    // Any negative count means forever, and 0 is taken as a single run.
    d->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    d->loopType = type;
    if (d->kind == internal::TweenKind::Sequence && type == LoopType::Yoyo) {
      Log::Warning("Sequence: yoyo loops are not supported; the sequence restarts instead");
      d->loopType = LoopType::Restart;
    }
  }
  return *this;
}

Tween Tween::SetRelative(bool relative) const {
  if (TweenData* d = Data(*this)) d->relative = relative;
  return *this;
}

Tween Tween::SetSpeedBased(bool speedBased) const {
  if (TweenData* d = Data(*this)) {
    // A sequence needs a child's length when it is added, but a speed becomes a duration only at
    // startup.
    if (d->parent != TweenData::NONE || d->kind == internal::TweenKind::Sequence) {
      Log::Warning("Tween: a sequence or a tween inside one cannot be speed-based");
      return *this;
    }
    d->speedBased = speedBased;
  }
  return *this;
}

Tween Tween::SetUpdate(UpdateClock clock) const {
  // Has no effect on a tween inside a sequence, which moves with the sequence's clock.
  if (TweenData* d = Data(*this)) d->clock = clock;
  return *this;
}

Tween Tween::SetLink(Object* link) const {
  if (TweenData* d = Data(*this)) {
    d->link = link;
    // Tells "no link" from "link destroyed", as the reference reads null in both cases; SetTarget
    // does the same.
    d->hasLink = link != nullptr;
  }
  return *this;
}

Tween Tween::SetTarget(Object* target) const {
  if (TweenData* d = Data(*this)) {
    d->target = target;
    d->hasTarget = target != nullptr;
  }
  return *this;
}

Tween Tween::OnStart(std::function<void()> fn) const {
  if (TweenData* d = Data(*this)) d->onStart = std::move(fn);
  return *this;
}

Tween Tween::OnUpdate(std::function<void()> fn) const {
  if (TweenData* d = Data(*this)) d->onUpdate = std::move(fn);
  return *this;
}

Tween Tween::OnComplete(std::function<void()> fn) const {
  if (TweenData* d = Data(*this)) d->onComplete = std::move(fn);
  return *this;
}

Tween Tween::OnKill(std::function<void()> fn) const {
  if (TweenData* d = Data(*this)) d->onKill = std::move(fn);
  return *this;
}

// With `complete`, the system renders the end and calls onComplete before onKill.
void Tween::Kill(bool complete) const {
  TweenData* d = Data(*this);
  if (!d) return;
  if (d->parent != TweenData::NONE) {
    Log::Warning("Tween: a tween inside a sequence ends with its sequence; kill the sequence instead");
    return;
  }
  System()->Kill(*d, complete);
}

void Tween::Complete() const {
  TweenData* d = Data(*this);
  if (!d) return;
  if (d->parent != TweenData::NONE) {
    Log::Warning("Tween: a tween inside a sequence completes with its sequence");
    return;
  }
  System()->Complete(*d);
}

void Tween::Pause() const {
  // Position is kept, so Play goes on from the same point. Complete still works on a paused tween.
  if (TweenData* d = Data(*this)) d->paused = true;
}

void Tween::Play() const {
  if (TweenData* d = Data(*this)) d->paused = false;
}

Sequence Sequence::Append(Tween t) const {
  if (TweenSystem* s = System()) s->AddToSequence(*this, t, TweenSystem::Placement::Append, 0);
  return *this;
}

Sequence Sequence::Join(Tween t) const {
  if (TweenSystem* s = System()) s->AddToSequence(*this, t, TweenSystem::Placement::Join, 0);
  return *this;
}

Sequence Sequence::Insert(float time, Tween t) const {
  if (TweenSystem* s = System()) s->AddToSequence(*this, t, TweenSystem::Placement::Insert, time);
  return *this;
}

// A Join after this starts together with the interval, not after it.
Sequence Sequence::AppendInterval(float seconds) const {
  if (TweenSystem* s = System()) s->ExtendSequence(*this, seconds);
  return *this;
}

// The callback is a zero-length tween with `fn` as its onComplete, so it runs once in every pass
// and adds no length.
Sequence Sequence::AppendCallback(std::function<void()> fn) const {
  TweenSystem* s = System();
  if (!s || !s->Find(*this)) return *this;
  Tween c = s->Create(internal::TweenKind::Callback, nullptr, 0);
  c.OnComplete(std::move(fn));
  // A refused callback would stay a top-level tween and fire on the next step, so it is killed.
  if (!s->AddToSequence(*this, c, TweenSystem::Placement::Append, 0)) c.Kill();
  return *this;
}

// Works as AppendCallback does, at a chosen time; a negative time counts as 0.
Sequence Sequence::InsertCallback(float time, std::function<void()> fn) const {
  TweenSystem* s = System();
  if (!s || !s->Find(*this)) return *this;
  Tween c = s->Create(internal::TweenKind::Callback, nullptr, 0);
  c.OnComplete(std::move(fn));
  if (!s->AddToSequence(*this, c, TweenSystem::Placement::Insert, time)) c.Kill();
  return *this;
}

}  // namespace zen
