// The animation subsystem: advances every enabled Animator once per frame, after Update and the
// routines and before the tween system (both run in AfterUpdate, ordered by ORDER).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/scene/world.h"

namespace zen {

class Animator;

class AnimationSystem : public Subsystem {
 public:
  /// Runs before TweenSystem::ORDER so tweens may override animated values in the same frame.
  static constexpr int ORDER = 100;
  int order() const override { return ORDER; }
  void AfterUpdate() override;

  /// Called by Animator on enable and disable; safe while animators are being advanced.
  void Add(Animator* a);
  void Remove(Animator* a);
  /// Enabled animators.
  size_t count() const { return animators_.size() - holes_; }

 private:
  void Compact();
  std::vector<Animator*> animators_;
  size_t holes_ = 0;
  bool iterating_ = false;
};

}  // namespace zen
