// ShieldView: the shield bearer's shield bash: the hardest push, re-armed after 2 s, silent.
#pragma once

#include "battle/weapon_trigger.h"

/// On the weapon's trigger collider; `playerView` is the owner.
class ShieldView : public WeaponTrigger {
 public:
  /// Window, guard, height range, force, damage, re-arm seconds, log prefix, hit sound, ends swing.
  static constexpr WeaponRules RULES{true, true, 0.1f, 1.0f, 700, 90, 2, nullptr, false, false};
  ShieldView() : WeaponTrigger(RULES) {}
};
