/*
 * Retires stopped bursts, launches another when the timer passes 1, and after Disable waits for
 * the last active one before switching its own object off.
 */
#include "ui/celebration_particle_system.h"

#include "platform/scene/game_object.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"

void CelebrationParticleSystem::Update() {
  for (const zen::Ref<zen::ParticleSystem>& p : particleSystems)
    if (p && p->gameObject().activeSelf() && p->isStopped()) p->gameObject().SetActive(false);
  // time_ is a fraction of the wait: with maxWaitForNextParticle at 2, a 0.02 s frame adds 0.01.
  if (time_ > 1 && !isDisable_) {
    Launch();
    time_ = 0;
  } else {
    time_ += zen::Time::deltaTime() / maxWaitForNextParticle;
  }
  if (!isDisable_) return;
  for (const zen::Ref<zen::ParticleSystem>& p : particleSystems)
    if (p && p->gameObject().activeSelf()) return;
  gameObject().SetActive(false);
}

void CelebrationParticleSystem::Launch() {
  // If no system is idle nothing launches, yet Update still restarts the timer.
  for (const zen::Ref<zen::ParticleSystem>& p : particleSystems) {
    if (!p || p->gameObject().activeSelf()) continue;
    p->gameObject().SetActive(true);
    p->transform().SetLocalPosition({zen::Random::Range(minRandomXRange, maxRandomXRange),
                                     zen::Random::Range(minRandomYRange, maxRandomYRange), 0});
    p->Play();
    return;
  }
}
