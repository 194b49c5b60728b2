// RangedEquipment: arms the soldier templates of the kinds that hurt from a distance, charge or
// carry a bomb: models their gear, gives the body its shot animations and the unit its kind
// components; registers the missiles' templates; and gives every soldier its balloon lift.
#pragma once

#include <string_view>

#include "battle/troop_roster_data.h"
#include "platform/scene/game_object.h"

class PlayerView;

class RangedEquipment {
 public:
  /// Template paths of the missiles and the balloon.
  static constexpr const char* ARROW_PATH = "Prefabs/Projectiles/Arrow";
  static constexpr const char* BALLOON_ARROW_PATH = "Prefabs/Projectiles/BalloonArrow";
  static constexpr const char* BALLOON_PATH = "Prefabs/Projectiles/Balloon";
  static constexpr const char* SPEAR_PATH = "Prefabs/Projectiles/Spear";
  static constexpr const char* STONE_PATH = "Prefabs/Projectiles/Stone";
  static constexpr const char* POISON_BLAST_PATH = "Prefabs/Effects/PoisonBlast";

  /// Whether `kind` is armed here.
  static bool IsRanged(std::string_view kind);
  /// Registers the missiles' templates (once).
  static void RegisterTemplates();
  /// Arms the soldier template under `root` for `troop`'s kind (the balloon lift for every kind).
  static void Equip(zen::GameObject& root, const TroopDef& troop);
  /// Once the unit core is on the template: the kind's parts belong to `unit` and its animation
  /// events reach them.
  static void Wire(zen::GameObject& root, PlayerView& unit);
};
