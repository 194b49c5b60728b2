// BoxingView: a boxing glove: hurts on every open window whatever its re-arm timer, and ends the swing at
// once.
#pragma once

#include "battle/weapon_trigger.h"

/// On the weapon's trigger collider; `playerView` is the owner.
class BoxingView : public WeaponTrigger {
 public:
  /// Window, guard, height range, force, damage, re-arm seconds, log prefix, hit sound, ends swing.
  static constexpr WeaponRules RULES{true, false, 0.1f, 1.0f, 300, 90, 2, nullptr, true, true};
  BoxingView() : WeaponTrigger(RULES) {}
};
