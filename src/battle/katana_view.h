// KatanaView: the samurai's katana: a high, light knock-back and heavy damage, re-armed after 1 s.
#pragma once

#include "battle/weapon_trigger.h"

/// On the weapon's trigger collider; `playerView` is the owner.
class KatanaView : public WeaponTrigger {
 public:
  /// Window, guard, height range, force, damage, re-arm seconds, log prefix, hit sound, ends swing.
  static constexpr WeaponRules RULES{true, true, 0.8f, 1.0f, 200, 200, 1, "Katana Hit: ", true, false};
  KatanaView() : WeaponTrigger(RULES) {}
};
