/*
 * Turns physics contacts of a body part into battle results. A collision during the owner's
 * hitting window pushes and hurts the enemy behind the other body, and a trigger contact with the
 * dead layer kills the owner. Both find units through the HitCollider on the object touched, so a
 * part without one, or without a unit, is ignored.
 */
#include "battle/hit_collider.h"

#include "battle/player_view.h"
#include "core/global_data.h"
#include "core/layers.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"
#include "platform/scene/random.h"
#include "platform/scene/transform.h"
#include "services/sound_manager.h"

void HitCollider::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnCollisionEnter", &HitCollider::OnCollisionEnter);
  t.Add("OnTriggerEnter", &HitCollider::OnTriggerEnter);
}

HitCollider* HitCollider::Of(zen::GameObject& go) { return go.GetComponent<HitCollider>(); }

bool HitCollider::AreEnemies(const PlayerView& a, const PlayerView& b) { return a.self != b.self; }

zen::Vec3 HitCollider::KnockBackDirection(const PlayerView& striker, const PlayerView& struck, float minY,
                                          float maxY) {
  zen::Vec3 d = struck.targetRoot()->position() - striker.targetRoot()->position();
  d = d.Normalized();
  // Replacing y changes the length: (0.6, 0, 0.8) with y drawn as 0.3 is about 1.04 long, so a
  // higher throw is also a slightly stronger one.
  d.y = zen::Random::Range(minY, maxY);
  return d;
}

HitCollider* HitCollider::AttachTo(zen::GameObject& part, PlayerView& unit) {
  HitCollider* h = part.GetComponent<HitCollider>();
  if (!h) h = part.AddComponent<HitCollider>();
  // Written for an existing component too, so a part that already had one passes to this unit.
  h->playerView = &unit;
  return h;
}

void HitCollider::OnCollisionEnter(zen::Collision& collision) {
  PlayerView* me = playerView.get();
  if (!me || !strikes || !collision.gameObject) return;
  HitCollider* other = Of(*collision.gameObject);
  PlayerView* struck = other ? other->playerView.get() : nullptr;
  if (!struck || struck == me || !AreEnemies(*me, *struck)) return;
  // The guard belongs to this part, the window to the whole unit.
  if (isHit || !me->isHitting) return;

  me->ResetHitting();
  isHit = true;
  // Runs from this part to the part it met, not between the units' target roots as the weapons'
  // knock-back does.
  const zen::Vec3 direction =
      (collision.gameObject->transform().position() - transform().position()).Normalized();
  struck->Fall(direction, BODY_FORCE);
  StartCoroutine(SetToNotHit());
  if (SoundManager* sound = SoundManager::Instance.get())
    sound->PlaySound(struck->source.get(), sound->hitClip);
  struck->ReduceLife(BODY_DAMAGE);
}

void HitCollider::OnTriggerEnter(zen::Collider& other) {
  PlayerView* me = playerView.get();
  if (!me || me->isDead || !GlobalData::isInGamePlay) return;
  // The layer is read from the object touched, not from this part.
  if (other.gameObject().layer() != Layers::DEAD) return;
  me->Dead();
}

zen::Routine HitCollider::SetToNotHit() {
  co_await zen::WaitForSeconds(REARM_SECONDS);
  isHit = false;
}
