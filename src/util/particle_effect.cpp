/*
 * Looks up the particle system while none is cached, and does nothing on an object that has none.
 */
#include "util/particle_effect.h"

#include "platform/render/particle_system.h"
#include "platform/scene/game_object.h"

void ParticleEffect::OnEnable() {
  if (!ps) ps = GetComponent<zen::ParticleSystem>();
  if (zen::ParticleSystem* p = ps.get()) p->Play();
}

void ParticleEffect::Update() {
  zen::ParticleSystem* p = ps.get();
  if (p && p->isStopped()) gameObject().SetActive(false);
}
