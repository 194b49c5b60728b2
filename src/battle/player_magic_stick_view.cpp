/*
 * Carries a magic stick between hand and holder and sets off its burst. Messages move the stick
 * through PlayerShieldView::Carry, and the MagicStick event places the effect, plays the side's
 * particles and opens the hit object, which a coroutine closes again. Start must have chosen the
 * particle system before the first burst.
 */
#include "battle/player_magic_stick_view.h"

#include "battle/player_shield_view.h"
#include "battle/player_view.h"
#include "platform/render/particle_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"
#include "platform/scene/transform.h"

void PlayerMagicStickView::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnFall", &PlayerMagicStickView::OnFall);
  t.Add("OnFullRecovery", &PlayerMagicStickView::OnFullRecovery);
  t.Add("SetShieldToHand", &PlayerMagicStickView::SetShieldToHand);
  t.Add("SetShieldToHolder", &PlayerMagicStickView::SetShieldToHolder);
  t.Add("MagicStick", &PlayerMagicStickView::MagicStick);
}

// Found here because Start reads the unit's side from it.
void PlayerMagicStickView::Awake() {
  if (!playerView) playerView = GetComponent<PlayerView>();
}

// Both systems are switched off first, so just the chosen one stays active: blue for a unit with
// self set, red otherwise or when there is no view.
void PlayerMagicStickView::Start() {
  if (zen::ParticleSystem* b = blue.get()) b->gameObject().SetActive(false);
  if (zen::ParticleSystem* r = red.get()) r->gameObject().SetActive(false);
  const PlayerView* v = playerView.get();
  ps = v && v->self ? blue : red;
  if (zen::ParticleSystem* p = ps.get()) p->gameObject().SetActive(true);
}

void PlayerMagicStickView::SetShieldToHand() {
  PlayerShieldView::Carry(stick.get(), rightHand.get(), rightHandShieldTransform.get());
}

void PlayerMagicStickView::SetShieldToHolder() {
  PlayerView* v = playerView.get();
  PlayerShieldView::Carry(stick.get(), v ? v->holder1.get() : nullptr, holderShieldTransform.get());
}

void PlayerMagicStickView::MagicStick() {
  PlayerView* v = playerView.get();
  zen::Transform* from = v ? v->targetRoot() : nullptr;
  // Position and rotation are copied once, before the burst plays; nothing here moves it after the
  // bearer later.
  if (zen::Transform* e = effect.get(); e && from) {
    e->SetPosition(from->position());
    e->SetRotation(from->rotation());
  }
  if (zen::ParticleSystem* p = ps.get()) p->Play();
  if (zen::GameObject* c = collider.get()) c->SetActive(true);
  StartCoroutine(CloseBurst());
}

// Runs on after MagicStick has returned and ends the burst's reach after BURST_SECONDS.
zen::Routine PlayerMagicStickView::CloseBurst() {
  co_await zen::WaitForSeconds(BURST_SECONDS);
  if (zen::GameObject* c = collider.get()) c->SetActive(false);
}
