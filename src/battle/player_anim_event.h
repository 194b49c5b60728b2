// PlayerAnimEvent: receives the named events that a unit's animation clips fire at their key
// frames. It opens and closes the hitting window, reports the weapon's ready pose, puts the
// navigation agent back onto the animated body after a swing, and forwards the kind-specific
// moments of an attack to the unit's kind component.
//
// Kind components are reached by named message on the referenced component only: a kind
// registers the operation under the name listed at each event (e.g. "RotateKatana"), so this
// receiver needs none of the kinds' headers. A reference left empty makes its events do nothing.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class MessageTable;
class Transform;
}  // namespace zen

class PlayerView;

/// On the unit's animated character (Body/Character).
class PlayerAnimEvent : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);

  /// The unit.
  zen::Ref<PlayerView> playerView;
  // The unit's own kind component; the others stay empty.
  /// Shield unit: "SetShieldToHolder", "SetShieldToHand".
  zen::Ref<zen::Behaviour> playerShieldView;
  /// Magic stick unit: "MagicStick".
  zen::Ref<zen::Behaviour> playerMagicStickView;
  /// Samurai: "RotateKatana" on SetToHitting.
  zen::Ref<zen::Behaviour> playerSamuraiView;
  /// Berserker: "RotateAxe" on SetToHitting.
  zen::Ref<zen::Behaviour> playerBerserkerView;
  /// Archer's bow: "SetMiddleLineToHand", "SetMiddleLineToArrow", "Shoot", "LoadBow".
  zen::Ref<zen::Behaviour> arrowView;
  /// Poison-throwing mage: "ThrowPoison".
  zen::Ref<zen::Behaviour> playerSorcererView;
  /// Stone thrower: "Shoot", "Load".
  zen::Ref<zen::Behaviour> playerStonerView;
  /// Two-handed poison thrower: "Load", "ShootLeft", "ShootRight".
  zen::Ref<zen::Behaviour> playerPoisonView;
  /// Spear thrower: "ShootSpear", "ReloadSpear".
  zen::Ref<zen::Behaviour> playerSpearView;
  /// Bomb carrier: the bomb and its two parents are the fields below.
  zen::Ref<zen::Behaviour> playerBombCarrierView;
  /// Bomb carrier's bomb and its parents while striking and at rest (set with playerBombCarrierView).
  zen::Ref<zen::Transform> carrierBomb;
  zen::Ref<zen::Transform> playerBombStickCarrierOnHit;
  zen::Ref<zen::Transform> playerBombStickCarrierOnIdle;
  /// Closing the hitting window also switches off the ragdoll's internal collisions.
  bool turnOffInternalCollision = true;

  // Animation events.
  /// The weapon is in its ready pose.
  void WeaponHoldingPos();
  /// Opens the hitting window (internal collisions on); samurai and berserker turn their weapon.
  void SetToHitting();
  /// Closes the hitting window, puts the agent onto the target root, then ReadyToHit of the unit.
  void SetToNotHitting();
  void BoarRiderAttack();
  /// Closes the window without moving the agent.
  void BoarRiderReadyToHit();
  void SetShieldToHolder();
  void SetShieldToHand();
  void MagicStick();
  void SetMiddleLineToHand();
  void SetMiddleLineToArrow();
  /// Plays the arrow sound on the unit's source, then shoots.
  void ShootBow();
  void ReloadBow();
  void ThrowPoison();
  void ReloadPoison();
  void LeftPoisionShoot();
  void RightPoisionShoot();
  void ShootStone();
  void ReloadStone();
  void ThrowTheSpear();
  void ReloadTheSpear();
  /// The bomb goes under playerBombStickCarrierOnHit.
  void ReadyBombCarrier();
  /// The bomb goes under playerBombStickCarrierOnIdle.
  void ResetBombCarrierStick();
  void BombCarrierAttack() {}

  /// Snaps `t` onto its current parent's origin (zero local position, identity local rotation),
  /// then re-parents it under `newParent` keeping that world pose.
  static void MoveToParent(zen::Transform& t, zen::Transform* newParent);
  /// Adds the receiver to a soldier's animated character and wires it to `unit` (or returns the one there).
  static PlayerAnimEvent* AttachTo(zen::GameObject& character, PlayerView& unit);
};
