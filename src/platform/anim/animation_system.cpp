/*
 * Steps the registered animators once per frame with scaled or unscaled time. Each animator stores
 * its own index in animators_, so Add and Remove need no search, and Compact updates those indexes
 * when it closes gaps.
 */
#include "platform/anim/animation_system.h"

#include "platform/anim/animator.h"
#include "platform/scene/time.h"

namespace zen {

void AnimationSystem::Add(Animator* a) {
  if (a->systemSlot_ >= 0) return;
  a->systemSlot_ = int(animators_.size());
  a->system_ = this;
  animators_.push_back(a);
}

void AnimationSystem::Remove(Animator* a) {
  if (a->system_ != this || a->systemSlot_ < 0) return;
  // Leaves a null gap instead of erasing, so the indexes used by a running AfterUpdate stay valid;
  // Compact closes it afterwards.
  animators_[size_t(a->systemSlot_)] = nullptr;
  a->systemSlot_ = -1;
  a->system_ = nullptr;
  ++holes_;
  if (!iterating_) Compact();
}

void AnimationSystem::Compact() {
  if (holes_ == 0) return;
  size_t w = 0;
  for (size_t r = 0; r < animators_.size(); ++r) {
    Animator* a = animators_[r];
    if (!a) continue;
    a->systemSlot_ = int(w);
    animators_[w++] = a;
  }
  animators_.resize(w);
  holes_ = 0;
}

void AnimationSystem::AfterUpdate() {
  iterating_ = true;
  float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
  // Animators enabled by an event handler start with the next frame.
  size_t n = animators_.size();
  for (size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i];
    if (a) a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
  }
  iterating_ = false;
  Compact();
}

}  // namespace zen
