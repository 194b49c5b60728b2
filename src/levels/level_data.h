// Level templates as data: "Prefabs/Levels/N" is built from assets/Prefabs/Levels/N.json (the
// opposing army's units, groups and spawners, the extra ink), validated with errors that name the
// file and the field. Also the small JSON reader the level and environment files share.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/math.h"

/// Reads typed, range-checked fields; every failure logs one error naming the file and field.
class DataReader {
 public:
  explicit DataReader(std::string_view file, std::string prefix = "")
      : file_(file), prefix_(std::move(prefix)) {}
  /// Logs "<file>: <prefix><field>: <message>" and answers false.
  bool Fail(std::string_view field, std::string_view message) const;
  /// Optional fields: absent leaves `out` alone; present must have the type and be >= `min`.
  bool Int(const nlohmann::json& j, const char* key, int& out, int min = -1000000) const;
  bool Float(const nlohmann::json& j, const char* key, float& out, float min = -1e9f) const;
  bool Colour(const nlohmann::json& j, const char* key, zen::Color& out) const;
  bool String(const nlohmann::json& j, const char* key, std::string& out) const;
  /// A required number.
  bool RequireFloat(const nlohmann::json& j, const char* key, float& out) const;

 private:
  std::string file_;
  std::string prefix_;
};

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

/// A parsed level file.
struct LevelData {
  /// Resource path prefix and data folder of the level templates.
  static constexpr const char* PREFAB_PATH = "Prefabs/Levels/";

  std::string title;
  int extraSize = 1;
  /// Every placed unit, groups already expanded into rows.
  std::vector<LevelUnit> units;
  std::vector<LevelSpawner> spawners;

  /// Parses a level; troop names are looked up in the roster. False with one error line.
  static bool Parse(std::string_view text, std::string_view fileName, LevelData& out);
  /// Builds the template of a parsed level under `root`: a LevelView, one soldier per unit (facing
  /// the player) and one OpponentSpawner per spawner.
  static void Build(const LevelData& level, zen::GameObject& root);
  /// Registers the "Prefabs/Levels/" family, read from assets/Prefabs/Levels/<N>.json.
  static void RegisterTemplates();
};
