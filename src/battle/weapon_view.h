// WeaponView: the sword's and the club's blade: one hit per swing, re-armed after 2 s.
#pragma once

#include "battle/weapon_trigger.h"

/// On the weapon's trigger collider; `playerView` is the owner.
class WeaponView : public WeaponTrigger {
 public:
  /// Window, guard, height range, force, damage, re-arm seconds, log prefix, hit sound, ends swing.
  static constexpr WeaponRules RULES{true, true, 0.1f, 0.5f, 500, 90, 2, "hitt ", true, false};
  WeaponView() : WeaponTrigger(RULES) {}
};
