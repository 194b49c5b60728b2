// Tween and Sequence: checked handles to running tweens of the tween system. A handle is an index
// plus a generation, so it goes stale (every call does nothing, IsActive answers false) once its
// tween has completed or been killed; keep handles by value, never by reference.
//
//   Tween t = Tweens::Move(&transform(), {0, 2, 0}, 0.4f).SetEase(Ease::OutBack).SetDelay(0.2f)
//                 .OnComplete([this] { Land(); });
#pragma once

#include <cstdint>
#include <functional>

namespace zen {

class Object;

enum class LoopType : uint8_t {
  Restart,  // every loop runs from the start values to the end values
  Yoyo,     // every other loop runs backwards
};

/// Which clock advances a tween.
enum class UpdateClock : uint8_t {
  Scaled,    // frame time scaled by the time scale (default), after Update
  Unscaled,  // real frame time: runs while the time scale is 0
  Fixed,     // the physics step, in the fixed steps
};

/// How rotation tweens turn.
enum class RotateMode : uint8_t {
  Shortest,   // the short way between the two orientations
  FullTurns,  // Euler angles interpolated as given: 360 turns once
};

enum class Ease : uint8_t;

class Tween {
 public:
  Tween() = default;

  /// Running, waiting for its delay or paused; false once completed or killed.
  bool IsActive() const;
  bool IsPlaying() const;
  /// Seconds of one loop (known after the start for speed-based tweens).
  float duration() const;
  /// Seconds the tween's clock has run, its delay included.
  float elapsed() const;

  // Settings; each answers the same handle for chaining. Set them before the tween starts.
  Tween SetEase(Ease ease, float overshootOrAmplitude = -1, float period = 0) const;
  Tween SetDelay(float seconds) const;
  /// Number of loops; -1 loops forever.
  Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
  /// The end value is an offset from the start value.
  Tween SetRelative(bool relative = true) const;
  /// The duration is a speed in units (degrees for rotations) per second.
  Tween SetSpeedBased(bool speedBased = true) const;
  Tween SetUpdate(UpdateClock clock) const;
  /// The object the tween belongs to, for Tweens::Kill(target); a destroyed target stops the tween.
  Tween SetTarget(Object* target) const;
  /// An object the callbacks use: once it is destroyed the tween ends as if its target were gone,
  /// without calling back. Callbacks may then hold it as a plain pointer, which std::function keeps
  /// without allocating.
  Tween SetLink(Object* link) const;
  Tween OnStart(std::function<void()> fn) const;
  Tween OnUpdate(std::function<void()> fn) const;
  Tween OnComplete(std::function<void()> fn) const;
  /// Called when the tween ends for any reason (completion included).
  Tween OnKill(std::function<void()> fn) const;

  /// Stops where it is; with `complete`, jumps to the end and calls OnComplete first.
  void Kill(bool complete = false) const;
  /// Jumps to the end values (the end of the current loop when looping forever), calls OnComplete
  /// and ends.
  void Complete() const;
  void Pause() const;
  void Play() const;

  bool operator==(const Tween& o) const { return index_ == o.index_ && generation_ == o.generation_; }
  uint32_t index() const { return index_; }
  uint32_t generation() const { return generation_; }

 protected:
  friend class TweenSystem;
  Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
  uint32_t index_ = 0xffffffffu;
  uint32_t generation_ = 0;
};

/// A tween made of tweens placed on a time line. Added tweens must be fresh (not yet started) and
/// then belong to the sequence: they cannot be killed alone, and killing the sequence kills them.
/// A sequence runs linearly (its ease is ignored) and loops by restarting.
class Sequence : public Tween {
 public:
  Sequence() = default;
  /// Adds `t` at the end of the time line.
  Sequence Append(Tween t) const;
  /// Adds `t` at the start time of the last added tween, so the two run together.
  Sequence Join(Tween t) const;
  /// Adds `t` at `time` seconds from the sequence's start.
  Sequence Insert(float time, Tween t) const;
  Sequence AppendInterval(float seconds) const;
  Sequence AppendCallback(std::function<void()> fn) const;
  Sequence InsertCallback(float time, std::function<void()> fn) const;

 private:
  friend class TweenSystem;
  Sequence(uint32_t index, uint32_t generation) : Tween(index, generation) {}
};

}  // namespace zen
