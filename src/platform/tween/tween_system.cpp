/*
 * Advances pooled tween records and writes their eased values to transforms and setters. Step
 * moves the clock of each running top-level tween and hands it to Render, which starts it, works
 * out loop and progress, calls Apply and ends it; a sequence's Apply renders its children in turn.
 * Callbacks may create or kill tweens at any moment, so ending a tween only marks it dead, and
 * Compact recycles slots once depth_ is back to 0. Handles find their record by slot index and a
 * generation that changes when the tween ends.
 */
#include "platform/tween/tween_system.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/tween/internal/tween_data.h"

namespace zen {

using internal::TweenData;
using internal::TweenKind;

namespace {

constexpr float PI = 3.14159265358979f;

// Exact at the ends, so a finished tween lands on its end value bit for bit.
Vec4 Mix(const Vec4& a, const Vec4& b, float e) {
  if (e == 1.f) return b;
  if (e == 0.f) return a;
  return {a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.z + (b.z - a.z) * e, a.w + (b.w - a.w) * e};
}

Vec4 Add(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// Slerp that extrapolates, for eases that overshoot (Back, Elastic).
Quat SlerpUnclamped(const Quat& a, const Quat& b0, float t) {
  if (t == 1.f) return b0;
  Quat b = b0;
  float d = Dot(a, b);
  // A quaternion and its negative are the same orientation, so flipping b picks the shorter way
  // round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal orientations sin(th), the divisor below, approaches 0, so a normalised linear
  // mix is used instead.
  if (d > 0.9995f)
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
  float th = std::acos(std::min(d, 1.f));
  float s = std::sin(th);
  // At t = 1.1 the weight of a turns negative, which carries the result past b.
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .Normalized();
}

// Whether an object's scene object survives a scene load (assets such as materials always do).
bool SurvivesLoad(Object* o) {
  Transform* t = nullptr;
  if (auto* go = dynamic_cast<GameObject*>(o))
    t = &go->transform();
  else if (auto* tr = dynamic_cast<Transform*>(o))
    t = tr;
  else if (auto* c = dynamic_cast<Component*>(o))
    t = &c->transform();
  else
    return true;
  // The root decides for its whole hierarchy.
  return t->root().gameObject().survivesSceneLoad();
}

bool IsPositionKind(TweenKind k) { return k == TweenKind::Position || k == TweenKind::Jump; }

}  // namespace

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::Get() { return World::Get().GetOrAddSubsystem<TweenSystem>(); }

void TweenSystem::AfterUpdate() { Step(Time::deltaTime(), Time::unscaledDeltaTime(), false); }

void TweenSystem::FixedStep() { Step(Time::fixedDeltaTime(), 0, true); }

// Advances one clock by hand. A dt of -1 marks the clock that stands still, and Step skips its
// tweens.
void TweenSystem::Advance(UpdateClock clock, float dt) {
  if (clock == UpdateClock::Fixed)
    Step(dt, 0, true);
  else if (clock == UpdateClock::Scaled)
    Step(dt, -1, false);
  else
    Step(-1, dt, false);
}

void TweenSystem::Step(float scaled, float unscaled, bool fixedStep) {
  ++depth_;
  // Tweens created by callbacks during this pass start with the next one.
  size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    // Looked up by index each time, because a callback may grow active_ and move its storage. The
    // record itself stays put, as each slot is its own allocation.
    TweenData& d = *slots_[active_[i]];
    // Children are rendered by their sequence, and a tween killed earlier in this pass is still
    // listed until Compact.
    if (!d.alive || d.parent != TweenData::NONE || d.paused) continue;
    float dt;
    if (fixedStep) {
      if (d.clock != UpdateClock::Fixed) continue;
      dt = scaled;
    } else if (d.clock == UpdateClock::Fixed) {
      continue;
    } else {
      dt = d.clock == UpdateClock::Scaled ? scaled : unscaled;
    }
    // A dt of 0 still renders and calls onUpdate; only a negative one skips the tween.
    if (dt < 0) continue;
    Render(d, d.position + dt);
  }
  --depth_;
  if (depth_ == 0) Compact();
}

// A top-level tween lives on only if its target is alive and survives the load, so one without a
// target ends too. onKill is not called, which also keeps active_ unchanged during the range loop.
void TweenSystem::SceneUnloading() {
  for (uint32_t i : active_) {
    TweenData& d = *slots_[i];
    if (!d.alive || d.parent != TweenData::NONE) continue;
    Object* t = d.target.get();
    if (!d.hasTarget || !t || !SurvivesLoad(t)) MarkDead(d, false);
  }
  if (depth_ == 0) Compact();
}

size_t TweenSystem::activeCount() const {
  size_t n = 0;
  for (uint32_t i : active_)
    if (slots_[i]->alive && slots_[i]->parent == TweenData::NONE) ++n;
  return n;
}

// A default handle's index fails the range test. When slot 5 is reused after generation 1 ended,
// it holds generation 2, so the old handle (5, 1) finds nothing.
TweenData* TweenSystem::Find(const Tween& t) const {
  if (t.index_ >= slots_.size()) return nullptr;
  TweenData* d = slots_[t.index_].get();
  return d->alive && d->generation == t.generation_ ? d : nullptr;
}

uint32_t TweenSystem::Allocate() {
  uint32_t idx;
  if (!free_.empty()) {
    idx = free_.back();
    free_.pop_back();
  } else {
    idx = uint32_t(slots_.size());
    slots_.push_back(std::make_unique<TweenData>());
    slots_.back()->index = idx;
  }
  slots_[idx]->alive = true;
  active_.push_back(idx);
  return idx;
}

// Leaves transform and the input values unset; kinds that use them need both filled in before the
// first render.
Tween TweenSystem::Create(TweenKind kind, Object* target, float duration) {
  uint32_t idx = Allocate();
  TweenData& d = *slots_[idx];
  d.kind = kind;
  d.duration = duration < 0 ? 0 : duration;
  if (target) {
    d.target = target;
    d.hasTarget = true;
  }
  return Tween(idx, d.generation);
}

Sequence TweenSystem::CreateSequence(Object* target) {
  Tween t = Create(TweenKind::Sequence, target, 0);
  slots_[t.index_]->ease = Ease::Linear;
  return Sequence(t.index_, t.generation_);
}

// Whole running time: delay 0.2, duration 0.4 and 2 loops make 1.0 second. Endless loops count as
// one, and the delay is not repeated per loop.
double TweenSystem::Length(const TweenData& d) { return d.delay + double(d.duration) * std::max(d.loops, 1); }

// Every refusal comes before the first change, so a false answer leaves both tweens as they were.
bool TweenSystem::AddToSequence(const Sequence& s, Tween t, Placement where, double time) {
  TweenData* sd = Find(s);
  TweenData* td = Find(t);
  if (!sd || sd->kind != TweenKind::Sequence || !td) {
    Log::Warning("Sequence: a tween was added to a sequence that has ended, or an ended tween was added");
    return false;
  }
  if (td == sd || td->parent != TweenData::NONE || td->started || td->position > 0) {
    Log::Warning("Sequence: only a fresh tween that belongs to no sequence can be added");
    return false;
  }
  if (sd->started) {
    Log::Warning("Sequence: tweens cannot be added once the sequence has started");
    return false;
  }
  if (td->loops < 0) {
    Log::Warning("Sequence: a tween looping forever plays once inside a sequence");
    td->loops = 1;
  }
  if (td->speedBased) {
    Log::Warning("Sequence: a speed-based tween takes its duration as seconds inside a sequence");
    td->speedBased = false;
  }
  // Join reuses the start of whatever was added last, inserted tweens included; a negative insert
  // time becomes 0.
  double start = where == Placement::Append ? double(sd->duration)
                 : where == Placement::Join ? sd->lastAppendStart
                                            : std::max(0.0, time);
  td->parent = sd->index;
  // Makes the next Compact drop the child from active_, now that its sequence renders it.
  dirty_ = true;
  // upper_bound puts a child after those with an equal start, so simultaneous children run in the
  // order they were added.
  auto it = std::upper_bound(sd->children.begin(), sd->children.end(), start,
                             [](double v, const internal::SequenceChild& c) { return v < c.start; });
  sd->children.insert(it, {td->index, start});
  sd->lastAppendStart = start;
  // An inserted tween lengthens the sequence only if it ends later than everything before it.
  sd->duration = float(std::max(double(sd->duration), start + Length(*td)));
  return true;
}

// With a duration of 1, adding 0.5 makes it 1.5: the next Append starts at 1.5 and a Join at 1.
// Negative seconds add nothing.
bool TweenSystem::ExtendSequence(const Sequence& s, float seconds) {
  TweenData* sd = Find(s);
  if (!sd || sd->kind != TweenKind::Sequence || sd->started) return false;
  sd->lastAppendStart = sd->duration;
  sd->duration += std::max(0.f, seconds);
  return true;
}

// Start values are read when the delay is over, not at creation, so a delayed tween begins from
// wherever the object is by then.
void TweenSystem::Startup(TweenData& d) {
  Transform* tr = d.transform;
  auto v3 = [](const Vec3& v) { return Vec4{v.x, v.y, v.z, 0}; };
  auto target = [&](const Vec4& start) {
    Vec4 e = d.relative ? Add(start, d.input) : d.input;
    if (IsPositionKind(d.kind) || d.kind == TweenKind::LocalPosition) {
      // Axes a single-axis move leaves alone keep their start values.
      if (!(d.axisMask & 1)) e.x = start.x;
      if (!(d.axisMask & 2)) e.y = start.y;
      if (!(d.axisMask & 4)) e.z = start.z;
    }
    return e;
  };
  switch (d.kind) {
    case TweenKind::Position:
    case TweenKind::Jump:
      d.start = v3(tr->position());
      d.end = target(d.start);
      break;
    case TweenKind::LocalPosition:
    case TweenKind::LocalJump:
      d.start = v3(tr->localPosition());
      d.end = target(d.start);
      break;
    case TweenKind::LocalScale:
      d.start = v3(tr->localScale());
      d.end = target(d.start);
      break;
    case TweenKind::Rotation:
    case TweenKind::LocalRotation:
      d.startRotation = d.kind == TweenKind::Rotation ? tr->rotation() : tr->localRotation();
      if (d.rotateMode == RotateMode::FullTurns) {
        // A quaternion cannot tell 360 degrees from 0, so full turns are kept as Euler angles.
        d.start = v3(d.startRotation.EulerAngles());
        d.end = d.relative ? Add(d.start, d.input) : d.input;
      } else {
        d.endRotation = d.relative ? d.startRotation * d.inputRotation : d.inputRotation;
      }
      break;
    // Here `end` holds the offset or strength, not a destination: the motion swings around `start`
    // and comes back to it.
    case TweenKind::PunchPosition:
    case TweenKind::ShakePosition:
      d.start = v3(tr->localPosition());
      d.end = d.input;
      break;
    case TweenKind::PunchScale:
      d.start = v3(tr->localScale());
      d.end = d.input;
      break;
    case TweenKind::Value:
      d.start = d.getter ? d.getter() : Vec4{};
      d.end = target(d.start);
      break;
    case TweenKind::Callback:
    case TweenKind::Sequence:
      break;
  }
  // Until now duration held the speed: moving 6 units at speed 3 becomes 2 seconds. A speed of 0
  // or less gives a duration of 0, which finishes at once.
  if (d.speedBased) {
    float speed = d.duration, dist = 0;
    if (d.kind == TweenKind::Rotation || d.kind == TweenKind::LocalRotation) {
      dist = d.rotateMode == RotateMode::FullTurns
                 ? (Vec3{d.end.x, d.end.y, d.end.z} - Vec3{d.start.x, d.start.y, d.start.z}).Length()
                 : Angle(d.startRotation, d.endRotation);
    } else {
      Vec4 s = d.start, e = d.end;
      dist = std::sqrt((e.x - s.x) * (e.x - s.x) + (e.y - s.y) * (e.y - s.y) + (e.z - s.z) * (e.z - s.z) +
                       (e.w - s.w) * (e.w - s.w));
    }
    d.duration = speed > 0 ? dist / speed : 0;
  }
}

// Writes the values for progress t, already reversed for yoyo loops. Only sequences use `loop`.
// The eased value may leave the range 0 to 1 with Back and Elastic curves.
void TweenSystem::Apply(TweenData& d, float t, int loop) {
  if (d.kind == TweenKind::Sequence) {
    ApplySequence(d, t, loop);
    return;
  }
  if (d.kind == TweenKind::Callback) return;
  float e = Easing::Evaluate(d.ease, t, d.overshoot, d.period);
  Transform* tr = d.transform;
  auto xyz = [](const Vec4& v) { return Vec3{v.x, v.y, v.z}; };
  switch (d.kind) {
    case TweenKind::Position: {
      Vec3 p = xyz(Mix(d.start, d.end, e));
      if (d.axisMask != 7) {  // let other writers move the axes this tween leaves alone
        Vec3 cur = tr->position();
        if (!(d.axisMask & 1)) p.x = cur.x;
        if (!(d.axisMask & 2)) p.y = cur.y;
        if (!(d.axisMask & 4)) p.z = cur.z;
      }
      tr->SetPosition(p);
      break;
    }
    case TweenKind::LocalPosition: {
      Vec3 p = xyz(Mix(d.start, d.end, e));
      if (d.axisMask != 7) {
        Vec3 cur = tr->localPosition();
        if (!(d.axisMask & 1)) p.x = cur.x;
        if (!(d.axisMask & 2)) p.y = cur.y;
        if (!(d.axisMask & 4)) p.z = cur.z;
      }
      tr->SetLocalPosition(p);
      break;
    }
    case TweenKind::LocalScale:
      tr->SetLocalScale(xyz(Mix(d.start, d.end, e)));
      break;
    case TweenKind::Rotation:
    case TweenKind::LocalRotation: {
      Quat q = d.rotateMode == RotateMode::FullTurns ? Quat::Euler(xyz(Mix(d.start, d.end, e)))
                                                     : SlerpUnclamped(d.startRotation, d.endRotation, e);
      if (d.kind == TweenKind::Rotation)
        tr->SetRotation(q);
      else
        tr->SetLocalRotation(q);
      break;
    }
    case TweenKind::Jump:
    case TweenKind::LocalJump: {
      Vec3 p = xyz(Mix(d.start, d.end, e));
      // Clamped so that an overshooting ease adds no extra hop. With 2 jumps and e = 0.25, f is
      // 0.5 and the lift is jumpPower * 4 * 0.25, the full height. At the end the lift is skipped
      // and the object lands exactly.
      float a = std::clamp(e, 0.f, 1.f);
      if (a < 1) {
        float f = a * float(std::max(d.jumps, 1));
        f -= std::floor(f);
        p.y += d.jumpPower * 4 * f * (1 - f);
      }
      if (d.kind == TweenKind::Jump)
        tr->SetPosition(p);
      else
        tr->SetLocalPosition(p);
      break;
    }
    case TweenKind::PunchPosition:
    case TweenKind::PunchScale: {
      Vec3 p = xyz(d.start);
      // A vibrato of 10 gives five full swings. Elasticity is the exponent of the fade, so a
      // larger value dies away sooner; at 1 the swing is limited to half the punch when e = 0.5.
      if (e > 0 && e < 1) {
        float amp =
            std::sin(e * PI * float(std::max(d.vibrato, 1))) * std::pow(1 - e, std::max(d.elasticity, 0.01f));
        p = p + xyz(d.end) * amp;
      }
      if (d.kind == TweenKind::PunchPosition)
        tr->SetLocalPosition(p);
      else
        tr->SetLocalScale(p);
      break;
    }
    case TweenKind::ShakePosition: {
      Vec3 p = xyz(d.start);
      if (e > 0 && e < 1) {
        // New random offsets are drawn at every render and shrink with progress: at e = 0.75 they
        // are scaled to a quarter of the strength.
        float k = 1 - e;
        p = p + Vec3{Random::Range(-1.f, 1.f) * d.end.x * k, Random::Range(-1.f, 1.f) * d.end.y * k,
                     Random::Range(-1.f, 1.f) * d.end.z * k};
      }
      tr->SetLocalPosition(p);
      break;
    }
    case TweenKind::Value:
      if (d.setter) d.setter(Mix(d.start, d.end, e));
      break;
    case TweenKind::Callback:
    case TweenKind::Sequence:
      break;
  }
}

// Renders the children for one moment of the sequence, first playing out any passes that the step
// jumped over.
void TweenSystem::ApplySequence(TweenData& d, float t, int loop) {
  uint32_t gen = d.generation;
  // Children at `local` seconds of the sequence's pass; false when a callback ended the sequence.
  auto run = [&](double local) {
    for (size_t i = 0; i < d.children.size(); ++i) {
      internal::SequenceChild c = d.children[i];
      TweenData& cd = *slots_[c.index];
      // A finished child is skipped until Rewind clears the flag, so its callbacks do not repeat
      // within a pass.
      if (cd.completed || !cd.alive) continue;
      double cp = local - c.start;
      if (cp < 0) break;  // children are sorted by start
      Render(cd, cp);
      if (!d.alive || d.generation != gen) return false;
    }
    return true;
  };
  auto rewind = [&] {
    // Backwards, so that when several children drive the same property, the earliest one's start
    // value is written last and stands.
    for (size_t i = d.children.size(); i-- > 0;) Rewind(*slots_[d.children[i].index]);
  };
  // Going from loop 0 to loop 2 in one step finishes pass 0, rewinds, plays pass 1 whole, rewinds,
  // and then renders pass 2 up to t. The cap bounds the work when a very short sequence meets a
  // long step. Before the first render lastLoop is -1 and there is no pass to finish.
  if (d.lastLoop >= 0 && loop > d.lastLoop) {
    // Finish the pass under way (and any skipped whole passes) so every step and callback runs.
    int passes = std::min(loop - d.lastLoop, 1000);
    for (int k = 0; k < passes; ++k) {
      if (!run(d.duration)) return;
      rewind();
    }
  }
  d.lastLoop = loop;
  run(t >= 1.f ? double(d.duration) : double(t) * d.duration);
}

// Readies a child for the next pass. `started` stays set, so the start values captured in the
// first pass are reused and onStart does not run again. A child that never started has no such
// values and is not written.
void TweenSystem::Rewind(TweenData& d) {
  if (d.kind == TweenKind::Sequence) {
    for (size_t i = d.children.size(); i-- > 0;) Rewind(*slots_[d.children[i].index]);
  } else if (d.started && (!d.hasTarget || d.target.get()) && (!d.hasLink || d.link.get())) {
    Apply(d, 0, 0);
  }
  d.completed = false;
  d.position = 0;
  d.lastLoop = -1;
}

// Moves a tween to an absolute position on its clock; true means it has more to run. Step and
// Complete keep depth_ above 0 around it, so the record and the callback being run outlive a kill
// made from inside that callback.
bool TweenSystem::Render(TweenData& d, double position) {
  uint32_t gen = d.generation;
  bool owned = d.parent != TweenData::NONE;
  auto gone = [&] { return !d.alive || d.generation != gen; };
  d.position = position;
  // While the delay runs nothing is captured or written, but the position above still counts.
  if (!d.started && position < d.delay) return true;
  if ((d.hasTarget && !d.target.get()) || (d.hasLink && !d.link.get())) {
    // The target (or the link) is gone: end without touching it or calling back into code that may refer to
    // it.
    if (owned)
      d.completed = true;
    else
      MarkDead(d, false);
    return false;
  }
  if (!d.started) {
    // Set before onStart, so a Complete called from there does not start the tween a second time.
    d.started = true;
    Startup(d);
    if (d.onStart) {
      d.onStart();
      if (gone()) return false;
    }
  }
  double local = std::max(0.0, position - d.delay);
  double dur = d.duration;
  bool done;
  int loop;
  float t;
  // A zero-length tween finishes in its first render after the delay, and this also avoids
  // dividing by 0.
  if (dur <= 0) {
    done = true;
    loop = std::max(d.loops, 1) - 1;
    t = 1;
  } else if (d.loops >= 0 && local >= dur * std::max(d.loops, 1)) {
    done = true;
    loop = std::max(d.loops, 1) - 1;
    t = 1;
  } else {
    done = false;
    // With delay 0.2, duration 0.5, 3 loops and position 1.0, local is 0.8, loop is 1 and t is
    // 0.6.
    loop = int(std::floor(local / dur));
    t = float((local - loop * dur) / dur);
  }
  // Odd loops run backwards, so a yoyo tween with 2 loops ends on its start value.
  if (d.loopType == LoopType::Yoyo && (loop & 1)) t = 1 - t;
  Apply(d, t, loop);
  if (gone()) return false;
  if (d.onUpdate) {
    d.onUpdate();
    if (gone()) return false;
  }
  if (!done) return true;
  d.completed = true;
  if (d.onComplete) {
    d.onComplete();
    if (gone()) return false;
  }
  // A child stays alive after completing because later passes need it again; it dies with its
  // sequence.
  if (!owned) MarkDead(d, true);
  return false;
}

// Ends a tween and its children, without freeing the slots. Raising the generation makes handles
// stale before any onKill runs, and children get their onKill before their sequence. With
// callOnKill false the end is silent.
void TweenSystem::MarkDead(TweenData& d, bool callOnKill) {
  if (!d.alive) return;
  d.alive = false;
  ++d.generation;
  dirty_ = true;
  // Clearing waits for Compact, as code further up the stack may still be using this record or
  // running its callbacks.
  pending_.push_back(d.index);
  for (const internal::SequenceChild& c : d.children) MarkDead(*slots_[c.index], callOnKill);
  if (callOnKill && d.onKill) d.onKill();
}

void TweenSystem::Kill(TweenData& d, bool complete) {
  if (complete) {
    Complete(d);
    return;
  }
  MarkDead(d, true);
  if (depth_ == 0) Compact();
}

void TweenSystem::Complete(TweenData& d) {
  if (!d.alive || d.parent != TweenData::NONE) return;
  ++depth_;
  uint32_t gen = d.generation;
  // Starts the tween first, because Length needs the duration that Startup works out for
  // speed-based tweens, and a sequence needs its first pass begun for later ones to be played out.
  if (!d.started) Render(d, std::max(d.position, double(d.delay)));
  // That first render may already have ended the tween, through a callback or a zero duration.
  if (d.alive && d.generation == gen) {
    if (d.loops < 0) {  // looping forever: end with the loop under way
      double local = std::max(0.0, d.position - d.delay);
      // At 2.5 seconds with a duration of 1, loops becomes 3, so the tween ends at 3 seconds, the
      // close of the current loop.
      d.loops = d.duration > 0 ? int(std::floor(local / d.duration)) + 1 : 1;
    }
    Render(d, Length(d));
  }
  --depth_;
  if (depth_ == 0) Compact();
}

// Matches a top-level tween's own target only: a sequence is not found through its children's
// targets. Answers how many tweens were ended.
int TweenSystem::KillTarget(Object* target, bool complete) {
  if (!target) return 0;
  int n = 0;
  // Keeps the Compact inside Kill from shrinking active_ while it is being walked.
  ++depth_;
  size_t count = active_.size();  // tweens made by completion callbacks are spared
  for (size_t i = 0; i < count; ++i) {
    TweenData& d = *slots_[active_[i]];
    if (!d.alive || d.parent != TweenData::NONE || !d.hasTarget || d.target.get() != target) continue;
    ++n;
    Kill(d, complete);
  }
  --depth_;
  if (depth_ == 0) Compact();
  return n;
}

int TweenSystem::KillAll(bool complete) {
  int n = 0;
  ++depth_;
  size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    TweenData& d = *slots_[active_[i]];
    if (!d.alive || d.parent != TweenData::NONE) continue;
    ++n;
    Kill(d, complete);
  }
  --depth_;
  if (depth_ == 0) Compact();
  return n;
}

// A null target counts every top-level tween, paused and delayed ones included.
int TweenSystem::CountTarget(Object* target) const {
  int n = 0;
  for (uint32_t i : active_) {
    const TweenData& d = *slots_[i];
    if (!d.alive || d.parent != TweenData::NONE) continue;
    if (!target || (d.hasTarget && d.target.get() == target)) ++n;
  }
  return n;
}

// May run only at depth 0, since it shifts active_ and wipes records.
void TweenSystem::Compact() {
  if (!dirty_) return;
  // Entries leave active_ before their slots become free, so a reused slot is never listed twice.
  // Children leave the list too but keep their slots until their sequence ends.
  std::erase_if(active_,
                [&](uint32_t i) { return !slots_[i]->alive || slots_[i]->parent != TweenData::NONE; });
  for (uint32_t i : pending_) {
    slots_[i]->Clear();
    free_.push_back(i);
  }
  pending_.clear();
  dirty_ = false;
}

}  // namespace zen
