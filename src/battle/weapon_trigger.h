// WeaponTrigger: what every melee weapon's trigger collider shares: on touching an enemy body it
// checks the owner's swing, knocks the struck unit over, takes its life and re-arms after a wait.
// The weapons (WeaponView, KatanaView, AxeView, BoxingView, ShieldView, StickShooterView) differ
// only in their rules.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"

namespace zen {
class Collider;
class MessageTable;
}  // namespace zen

class PlayerView;

/// The per-weapon numbers of a strike.
struct WeaponRules {
  /// Hurts only while the owner's hitting window is open.
  bool needsOpenWindow = true;
  /// Hurts only while the guard `isHit` is down.
  bool testsIsHit = true;
  /// Random range of the knock-back's height component.
  float minHeight = 0.1f, maxHeight = 0.5f;
  float force = 500;
  int damage = 90;
  /// Seconds until `isHit` falls again; 0: no re-arm routine.
  float rearm = 2;
  /// Log line prefix before the struck body's name; nullptr: no log line.
  const char* logPrefix = nullptr;
  /// Plays the hit sound on the struck unit.
  bool playsHitClip = true;
  /// Ends the owner's swing at once ("GoToNormal" and SetToNotHitting).
  bool endsSwing = false;
  /// Throws a unit once while the trigger stays enabled, however many of its body parts it
  /// touches: a burst that meets ten parts of one body would otherwise add ten pushes to its hips.
  bool throwsEachUnitOnce = false;
};

/// Base of the weapon triggers; on the weapon's trigger collider object.
class WeaponTrigger : public zen::Behaviour {
 public:
  explicit WeaponTrigger(const WeaponRules& rules) : rules_(rules) {}

  static void RegisterMessages(zen::MessageTable& t);

  /// The owning unit.
  zen::Ref<PlayerView> playerView;
  /// One-hit guard: set by a hit, cleared by SetToNotHit.
  bool isHit = false;

  const WeaponRules& rules() const { return rules_; }

  /// Takes the owner from the parents when it is not set, and lets the collider skip its contact
  /// tests while no contact could hurt (window closed, guard up).
  void OnEnable() override;
  void OnDisable() override;
  /// Whether a contact now could strike, whoever it is with.
  bool CouldStrike() const;
  /// A contact with collider `other`: hits the unit behind it when the rules allow.
  void OnTriggerEnter(zen::Collider& other);
  /// Tries to strike the unit of `struck` (the HitCollider's unit); answers whether it hit.
  bool Strike(PlayerView& struck, const char* bodyName);
  /// Waits `seconds`, then `isHit` := false.
  zen::Routine SetToNotHit(float seconds);

 private:
  WeaponRules rules_;
  /// Units thrown since the trigger was enabled (with `throwsEachUnitOnce`).
  std::vector<zen::Ref<PlayerView>> thrown_;
};
