// ParticleEffect: the self-disabling part of a pooled particle effect: once its particle system
// has stopped, its object switches itself off, which returns it to its pool.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class ParticleSystem;
}

class ParticleEffect : public zen::Behaviour {
 public:
  /// The particle system on the same object, looked up at the start.
  zen::Ref<zen::ParticleSystem> ps;

  /// Plays again each time the effect is taken from its pool.
  void OnEnable() override;
  void Update() override;
};
