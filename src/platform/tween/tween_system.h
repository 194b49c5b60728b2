// The tween engine: a pool of tween records advanced every frame after Update (scaled and unscaled
// clocks) and in every fixed step (the physics clock). Records are recycled, so steady-state frames
// allocate nothing; callbacks small enough for std::function's inline buffer (a pointer or two of
// captures) allocate nothing either.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/world.h"
#include "platform/tween/tween.h"

namespace zen {

namespace internal {
struct TweenData;
enum class TweenKind : uint8_t;
}  // namespace internal

class TweenSystem : public Subsystem {
 public:
  /// After AnimationSystem::ORDER, so a tween may override an animated value in the same frame.
  static constexpr int ORDER = 200;

  TweenSystem();
  ~TweenSystem() override;
  int order() const override { return ORDER; }
  void AfterUpdate() override;
  void FixedStep() override;
  /// Tweens of objects that do not survive the load are killed without callbacks.
  void SceneUnloading() override;

  /// The current world's tween system, created on first use.
  static TweenSystem& Get();

  /// Advances the tweens of one clock by `dt` seconds (the frame hooks call it).
  void Advance(UpdateClock clock, float dt);
  /// Active top-level tweens and sequences.
  size_t activeCount() const;
  /// Records allocated so far (active or free).
  size_t poolSize() const { return slots_.size(); }

  // Used by Tween, Sequence and Tweens.
  internal::TweenData* Find(const Tween& t) const;
  Tween Create(internal::TweenKind kind, Object* target, float duration);
  Sequence CreateSequence(Object* target);
  void Kill(internal::TweenData& d, bool complete);
  void Complete(internal::TweenData& d);
  enum class Placement : uint8_t { Append, Join, Insert };
  bool AddToSequence(const Sequence& s, Tween t, Placement where, double time);
  bool ExtendSequence(const Sequence& s, float seconds);
  int KillTarget(Object* target, bool complete);
  int KillAll(bool complete);
  int CountTarget(Object* target) const;

 private:
  uint32_t Allocate();
  bool Render(internal::TweenData& d, double position);
  void Startup(internal::TweenData& d);
  void Apply(internal::TweenData& d, float t, int loop);
  void ApplySequence(internal::TweenData& d, float t, int loop);
  void Rewind(internal::TweenData& d);
  void MarkDead(internal::TweenData& d, bool callOnKill);
  void Compact();
  void Step(float scaled, float unscaled, bool fixedStep);
  static double Length(const internal::TweenData& d);

  std::vector<std::unique_ptr<internal::TweenData>> slots_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> active_;   // top-level tweens in creation order
  std::vector<uint32_t> pending_;  // killed, released at the next compaction
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace zen
