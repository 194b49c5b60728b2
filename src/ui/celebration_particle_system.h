// The repeating firework of the game-over screen: a burst at a random spot every
// maxWaitForNextParticle seconds, from a small set of particle systems reused as they finish.
#pragma once

#include <vector>

#include "platform/render/particle_system.h"
#include "platform/scene/component.h"

class CelebrationParticleSystem : public zen::Behaviour {
 public:
  /// The bursts, each on its own object.
  std::vector<zen::Ref<zen::ParticleSystem>> particleSystems;
  float maxWaitForNextParticle = 1.f;
  float minRandomXRange = -1.f, maxRandomXRange = 1.f;
  float minRandomYRange = 0.f, maxRandomYRange = 2.f;

  void Update() override;
  /// No more bursts; the object switches off once the running ones are done.
  void Disable() { isDisable_ = true; }

 private:
  void Launch();
  float time_ = 0;
  bool isDisable_ = false;
};
