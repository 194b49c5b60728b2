// The holder of the game's effect pool, reached through the scene hub.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "util/object_pool.h"

/// Holds the pool of the game's effects; effects are taken from `pool` directly.
class EffectController : public zen::Behaviour {
 public:
  /// The pool of effect templates (scene-set).
  zen::Ref<ObjectPool> pool;
};
