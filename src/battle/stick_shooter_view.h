// StickShooterView: the magic stick's burst: hurts every enemy body it touches while its object is active,
// with or without an open window, each time ending the owner's swing.
#pragma once

#include "battle/weapon_trigger.h"

/// On the weapon's trigger collider; `playerView` is the owner.
class StickShooterView : public WeaponTrigger {
 public:
  /// Window, guard, height range, force, damage, re-arm seconds, log prefix, hit sound, ends swing,
  /// throws each unit once per burst.
  static constexpr WeaponRules RULES{false, false, 0.8f, 1.0f, 200, 101, 0, nullptr, false, true, true};
  StickShooterView() : WeaponTrigger(RULES) {}
};
