/*
 * Each update turns a set flag into at most one launched copy and keeps no reference to it.
 */
#include "battle/shooter.h"

#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

void Shooter::Update() {
  if (!trigger) return;
  // Cleared first, so a request without a template is dropped, not kept.
  trigger = false;
  zen::GameObject* tmpl = prefab.get();
  if (!tmpl) return;
  zen::GameObject* shot = zen::Instantiate(*tmpl, transform().position(), transform().rotation());
  shot->SetActive(true);
  if (auto* rb = shot->GetComponent<zen::Rigidbody>()) {
    // A kinematic body would ignore the impulse.
    rb->SetKinematic(false);
    rb->AddForce(transform().forward() * force, zen::ForceMode::Impulse);
  }
}
