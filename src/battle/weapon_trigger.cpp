/*
 * Turns contacts of a weapon's trigger collider into strikes on enemy units. OnTriggerEnter finds
 * the unit behind the touched body and passes it to Strike, which applies the rules, throws the
 * unit and takes its life. CouldStrike tests the owner's side of those rules beforehand, so the
 * collider can skip contacts that would be refused.
 */
#include "battle/weapon_trigger.h"

#include "battle/hit_collider.h"
#include "battle/player_anim_event.h"
#include "battle/player_view.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/messages.h"
#include "platform/scene/transform.h"
#include "services/sound_manager.h"

void WeaponTrigger::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnTriggerEnter", &WeaponTrigger::OnTriggerEnter);
}

void WeaponTrigger::OnEnable() {
  if (!playerView) playerView = gameObject().GetComponentInParent<PlayerView>();
  thrown_.clear();
  // A blade rests against bodies most of the time; testing it only matters during the swing.
  if (!rules_.needsOpenWindow && !rules_.testsIsHit) return;
  // The callback captures this, so OnDisable has to take it off the collider again.
  if (auto* c = gameObject().GetComponent<zen::Collider>())
    c->SetListensWhile([this] { return CouldStrike(); });
}

void WeaponTrigger::OnDisable() {
  if (auto* c = gameObject().GetComponent<zen::Collider>()) c->SetListensWhile(nullptr);
}

bool WeaponTrigger::CouldStrike() const {
  const PlayerView* owner = playerView.get();
  return owner && (!rules_.needsOpenWindow || owner->isHitting) && (!rules_.testsIsHit || !isHit);
}

void WeaponTrigger::OnTriggerEnter(zen::Collider& other) {
  HitCollider* hc = HitCollider::Of(other.gameObject());
  if (!hc || !hc->playerView) return;
  Strike(*hc->playerView, other.gameObject().name().c_str());
}

bool WeaponTrigger::Strike(PlayerView& struck, const char* bodyName) {
  PlayerView* owner = playerView.get();
  if (!owner || &struck == owner || !HitCollider::AreEnemies(*owner, struck)) return false;
  // Checked again although the collider asks CouldStrike: an earlier contact may have changed the
  // state since, and Strike can be called directly.
  if (rules_.needsOpenWindow && !owner->isHitting) return false;
  if (rules_.testsIsHit && isHit) return false;

  owner->ResetHitting();
  isHit = true;

  bool throwIt = true;
  if (rules_.throwsEachUnitOnce) {
    // Only the throw is held back for a unit already in the list. If three contacts with one body
    // pass the checks above, it falls once but loses rules_.damage three times.
    for (const zen::Ref<PlayerView>& t : thrown_) throwIt &= t.get() != &struck;
    if (throwIt) thrown_.emplace_back(&struck);
  }
  if (throwIt)
    struck.Fall(HitCollider::KnockBackDirection(*owner, struck, rules_.minHeight, rules_.maxHeight),
                rules_.force);

  if (rules_.logPrefix) zen::Log::Infof("%s%s", rules_.logPrefix, bodyName);
  if (rules_.playsHitClip)
    if (SoundManager* sound = SoundManager::Instance.get())
      sound->PlaySound(struck.source.get(), sound->hitClip);
  // With rearm 0 no routine starts, so isHit stays set until other code clears it.
  if (rules_.rearm > 0) StartCoroutine(SetToNotHit(rules_.rearm));
  if (rules_.endsSwing) {
    if (zen::Animator* weapon = owner->holder1Animator.get()) weapon->SetTrigger(owner->GoToNormalHash);
    if (PlayerAnimEvent* events = owner->playerAnimEvent.get()) events->SetToNotHitting();
  }
  struck.ReduceLife(rules_.damage);
  return true;
}

zen::Routine WeaponTrigger::SetToNotHit(float seconds) {
  co_await zen::WaitForSeconds(seconds);
  isHit = false;
}
