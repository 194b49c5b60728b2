// MeleeEquipment: arms a soldier template of a close-combat kind: models its weapon on the weapon
// holders (and the off hand), gives the weapon its trigger, the weapon animator its swing, and the
// unit its approach loop and kind component.
#pragma once

#include <string_view>

#include "battle/troop_roster_data.h"
#include "platform/scene/game_object.h"

class PlayerView;

class MeleeEquipment {
 public:
  /// Reach of the templates' approach loops: the distance between target roots at which a unit
  /// stops and swings, matched to the length of its weapon and the lunge of its swing.
  static constexpr float ATTACK_DISTANCE = 2.2f;
  /// A boxer's fists are shorter than a weapon: at 2.2 its punches miss an enemy that stands still
  /// (a mage throwing), and neither side ever wins.
  static constexpr float BOXING_DISTANCE = 1.8f;

  /// Whether `kind` is a close-combat kind armed here.
  static bool IsMelee(std::string_view kind);
  /// Arms the soldier template under `root` (built by SoldierBuilder) for `troop`'s kind; nothing
  /// for other kinds.
  static void Equip(zen::GameObject& root, const TroopDef& troop);
  /// Once the unit core is on the template: the weapon animator's events reach the unit through
  /// an animation-event receiver on the weapon holder. Nothing for a template without a swing.
  static void Wire(zen::GameObject& root, PlayerView& unit);
};
