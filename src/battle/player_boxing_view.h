// PlayerBoxingView: the boxer's approach loop. As PlayerWeaponView, except that walking does not
// cut the interval short: a boxer that reaches its enemy first finishes its current interval.
#pragma once

#include "battle/player_weapon_view.h"

/// On the unit's root object, next to PlayerView.
class PlayerBoxingView : public PlayerWeaponView {
 public:
  PlayerBoxingView() { swingOnArrival_ = false; }
};
