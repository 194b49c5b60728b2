/*
 * Turns the names fired by animation clips into state changes on a unit and into operations on its
 * kind component. RegisterMessages binds the names to methods, and AttachTo links receiver and
 * unit in both directions, which the strike events need before they can change the unit. Strike
 * events edit the unit's flags and its puppet directly, while kind events go through Forward,
 * which finds the operation by its text when the event arrives.
 */
#include "battle/player_anim_event.h"

#include <string_view>
#include <typeinfo>

#include "battle/player_view.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/puppet/puppet.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/messages.h"
#include "platform/scene/transform.h"
#include "services/sound_manager.h"

namespace {

// Calls the kind operation `op` on `kind` alone. An empty reference is the normal case for the
// other kinds' events; a kind lacking the operation is a template fault worth one line.
void Forward(const zen::Ref<zen::Behaviour>& ref, std::string_view op) {
  zen::Behaviour* kind = ref.get();
  if (!kind) return;
  const zen::MessageTable* table = kind->messageTable();
  // The name is matched as text, so a spelling that differs between here and the kind still
  // compiles and shows up only as this warning. A component without a table ends in the same
  // warning.
  if (!table || !table->Invoke(kind, op, nullptr, typeid(void)))
    zen::Log::Warningf("PlayerAnimEvent: the kind component on '%s' has no operation '%.*s'",
                       kind->gameObject().name().c_str(), int(op.size()), op.data());
}

// Takes a null unit, so BoarRiderAttack can pass its reference unchecked.
void SetInternalCollisions(PlayerView* unit, bool on) {
  if (!unit) return;
  if (zen::Puppet* p = unit->puppet.get()) p->SetInternalCollisions(on);
}

}  // namespace

// The strings are the keys and must keep their spelling, "Poision" included, even if a method is
// renamed.
void PlayerAnimEvent::RegisterMessages(zen::MessageTable& t) {
  t.Add("WeaponHoldingPos", &PlayerAnimEvent::WeaponHoldingPos);
  t.Add("SetToHitting", &PlayerAnimEvent::SetToHitting);
  t.Add("SetToNotHitting", &PlayerAnimEvent::SetToNotHitting);
  t.Add("BoarRiderAttack", &PlayerAnimEvent::BoarRiderAttack);
  t.Add("BoarRiderReadyToHit", &PlayerAnimEvent::BoarRiderReadyToHit);
  t.Add("SetShieldToHolder", &PlayerAnimEvent::SetShieldToHolder);
  t.Add("SetShieldToHand", &PlayerAnimEvent::SetShieldToHand);
  t.Add("MagicStick", &PlayerAnimEvent::MagicStick);
  t.Add("SetMiddleLineToHand", &PlayerAnimEvent::SetMiddleLineToHand);
  t.Add("SetMiddleLineToArrow", &PlayerAnimEvent::SetMiddleLineToArrow);
  t.Add("ShootBow", &PlayerAnimEvent::ShootBow);
  t.Add("ReloadBow", &PlayerAnimEvent::ReloadBow);
  t.Add("ThrowPoison", &PlayerAnimEvent::ThrowPoison);
  t.Add("ReloadPoison", &PlayerAnimEvent::ReloadPoison);
  t.Add("LeftPoisionShoot", &PlayerAnimEvent::LeftPoisionShoot);
  t.Add("RightPoisionShoot", &PlayerAnimEvent::RightPoisionShoot);
  t.Add("ShootStone", &PlayerAnimEvent::ShootStone);
  t.Add("ReloadStone", &PlayerAnimEvent::ReloadStone);
  t.Add("ThrowTheSpear", &PlayerAnimEvent::ThrowTheSpear);
  t.Add("ReloadTheSpear", &PlayerAnimEvent::ReloadTheSpear);
  t.Add("ReadyBombCarrier", &PlayerAnimEvent::ReadyBombCarrier);
  t.Add("ResetBombCarrierStick", &PlayerAnimEvent::ResetBombCarrierStick);
  t.Add("BombCarrierAttack", &PlayerAnimEvent::BombCarrierAttack);
}

// A second call adds no second receiver but points the existing one at the given unit. The kind
// references are not filled here, and their events do nothing until they are.
PlayerAnimEvent* PlayerAnimEvent::AttachTo(zen::GameObject& character, PlayerView& unit) {
  PlayerAnimEvent* e = character.GetComponent<PlayerAnimEvent>();
  if (!e) e = character.AddComponent<PlayerAnimEvent>();
  e->playerView = &unit;
  unit.playerAnimEvent = e;
  return e;
}

void PlayerAnimEvent::WeaponHoldingPos() {
  if (PlayerView* unit = playerView.get()) unit->weaponHoldingPosition = true;
}

void PlayerAnimEvent::SetToHitting() {
  PlayerView* unit = playerView.get();
  if (!unit) return;
  unit->weaponHoldingPosition = false;
  SetInternalCollisions(unit, true);
  unit->isHitting = true;
  // Both kinds are tried without asking which one this is: for a samurai the berserker reference
  // is empty, so the second call returns at once.
  Forward(playerSamuraiView, "RotateKatana");
  Forward(playerBerserkerView, "RotateAxe");
}

void PlayerAnimEvent::SetToNotHitting() {
  PlayerView* unit = playerView.get();
  if (!unit) return;
  // With turnOffInternalCollision false, the collisions that SetToHitting switched on stay on
  // after the swing.
  if (turnOffInternalCollision) SetInternalCollisions(unit, false);
  // PlayerApproachView does not walk while this flag is set, so clearing it lets the approach go
  // on.
  unit->isHitting = false;
  // The swing may have carried the body off the agent's spot: walk on from where the body stands.
  unit->SettleUnderTargetRoot();
  // Comes last, so the unit is told only once the window is closed and the body is settled.
  unit->ReadyToHit();
}

// Switches collisions on without setting isHitting, unlike SetToHitting.
void PlayerAnimEvent::BoarRiderAttack() {
  zen::Log::Info("boar hitt trigger ");
  SetInternalCollisions(playerView.get(), true);
}

void PlayerAnimEvent::BoarRiderReadyToHit() {
  PlayerView* unit = playerView.get();
  if (!unit) return;
  if (turnOffInternalCollision) SetInternalCollisions(unit, false);
  unit->isHitting = false;
  unit->ReadyToHit();
}

void PlayerAnimEvent::SetShieldToHolder() { Forward(playerShieldView, "SetShieldToHolder"); }
void PlayerAnimEvent::SetShieldToHand() { Forward(playerShieldView, "SetShieldToHand"); }
void PlayerAnimEvent::MagicStick() { Forward(playerMagicStickView, "MagicStick"); }
void PlayerAnimEvent::SetMiddleLineToHand() { Forward(arrowView, "SetMiddleLineToHand"); }
void PlayerAnimEvent::SetMiddleLineToArrow() { Forward(arrowView, "SetMiddleLineToArrow"); }

void PlayerAnimEvent::ShootBow() {
  // Checked here as well as in Forward, or a unit without a bow would still play the arrow sound.
  if (!arrowView) return;
  if (SoundManager* sound = SoundManager::Instance.get()) {
    PlayerView* unit = playerView.get();
    sound->PlaySound(unit ? unit->source.get() : nullptr, sound->arrowClip);
  }
  Forward(arrowView, "Shoot");
}

void PlayerAnimEvent::ReloadBow() { Forward(arrowView, "LoadBow"); }
// The event name does not tell the receiver: ThrowPoison goes to the sorcerer reference,
// ReloadPoison to the poison one. "Load" likewise serves two kinds, told apart only by the
// reference.
void PlayerAnimEvent::ThrowPoison() { Forward(playerSorcererView, "ThrowPoison"); }
void PlayerAnimEvent::ReloadPoison() { Forward(playerPoisonView, "Load"); }
void PlayerAnimEvent::LeftPoisionShoot() { Forward(playerPoisonView, "ShootLeft"); }
void PlayerAnimEvent::RightPoisionShoot() { Forward(playerPoisonView, "ShootRight"); }
void PlayerAnimEvent::ShootStone() { Forward(playerStonerView, "Shoot"); }
void PlayerAnimEvent::ReloadStone() { Forward(playerStonerView, "Load"); }
void PlayerAnimEvent::ThrowTheSpear() { Forward(playerSpearView, "ShootSpear"); }
void PlayerAnimEvent::ReloadTheSpear() { Forward(playerSpearView, "ReloadSpear"); }

// The order decides the final place. With unrotated, unscaled parents at heights 1 and 3, the
// object ends at world height 1, local height -2; snapping after the re-parenting would put it at
// height 3.
void PlayerAnimEvent::MoveToParent(zen::Transform& t, zen::Transform* newParent) {
  t.SetLocalPosition({});
  t.SetLocalRotation(zen::Quat{});
  t.SetParent(newParent, true);
}

void PlayerAnimEvent::ReadyBombCarrier() {
  // The kind reference only acts as a switch here; nothing is forwarded to it.
  if (!playerBombCarrierView) return;
  if (zen::Transform* bomb = carrierBomb.get()) MoveToParent(*bomb, playerBombStickCarrierOnHit.get());
}

void PlayerAnimEvent::ResetBombCarrierStick() {
  if (!playerBombCarrierView) return;
  if (zen::Transform* bomb = carrierBomb.get()) MoveToParent(*bomb, playerBombStickCarrierOnIdle.get());
}
