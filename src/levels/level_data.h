// Level templates as data: "Prefabs/Levels/N" is built from assets/Prefabs/Levels/N.json (the
// opposing army's units, groups and spawners, the extra ink), validated with errors that name the
// file and the field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/math.h"

/// One opposing unit placed in the level (local to the level's root).
struct LevelUnit {
  int troop = 0;
  float x = 0, z = 0;
};

/// A spawner marker: creates a unit of `troop` when the level is enabled (not counted in the ink).
struct LevelSpawner {
  int troop = 0;
  float x = 0, z = 0;
};

/// Ground that kills a unit whose body touches it during the battle: a river's water or a chasm's
/// drop. Units walk around it; a blow that throws a body into it is deadly.
struct LevelDeadZone {
  /// "river" or "chasm".
  std::string kind;
  /// Centre in the level root's frame, and the extents along x and z (metres).
  float x = 0, z = 0, width = 1, depth = 1;
};

/// A parsed level file.
struct LevelData {
  /// Resource path prefix and data folder of the level templates.
  static constexpr const char* PREFAB_PATH = "Prefabs/Levels/";
  /// The level's root stands this far along z from the field's centre; unit positions are local to it.
  static constexpr float ROOT_Z = 30;
  /// More units than this would not finish starting (and no phone could run the battle).
  static constexpr int MAX_UNITS = 500;
  static constexpr size_t MAX_DEAD_ZONES = 16;

  std::string title;
  int extraSize = 1;
  /// Every placed unit, groups already expanded into rows.
  std::vector<LevelUnit> units;
  std::vector<LevelSpawner> spawners;
  std::vector<LevelDeadZone> deadZones;
  /// The troop type this level gives the player when it is first played (-1: none). Only types the
  /// game-over progress never unlocks are given this way.
  int gives = -1;

  /// Parses a level; troop names are looked up in the roster, and every unit must stand on the
  /// battlefield of the deployment settings. False with one error line.
  static bool Parse(std::string_view text, std::string_view fileName, LevelData& out);
  /// Builds the template of a parsed level under `root`: a LevelView, one soldier per unit (facing
  /// the player) and one OpponentSpawner per spawner.
  static void Build(const LevelData& level, zen::GameObject& root);
  /// A dead zone under `root`: its deadly trigger, its navigation obstacle and its look.
  static void BuildDeadZone(const LevelDeadZone& zone, zen::GameObject& root);
  /// Reads and parses the shipped level `index` (assets/Prefabs/Levels/<index>.json).
  static bool Load(int index, LevelData& out);
  /// Registers the "Prefabs/Levels/" family, read from assets/Prefabs/Levels/<N>.json.
  static void RegisterTemplates();
};
