// AxeView: a berserker's axe: heavy damage, re-armed after 1 s.
#pragma once

#include "battle/weapon_trigger.h"

/// On the weapon's trigger collider; `playerView` is the owner.
class AxeView : public WeaponTrigger {
 public:
  /// Window, guard, height range, force, damage, re-arm seconds, log prefix, hit sound, ends swing.
  static constexpr WeaponRules RULES{true, true, 0.1f, 0.5f, 500, 200, 1, "Axe Hit: ", true, false};
  AxeView() : WeaponTrigger(RULES) {}
};
