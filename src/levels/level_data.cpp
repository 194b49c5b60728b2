#include "levels/level_data.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "battle/soldier_builder.h"
#include "battle/troop_roster_data.h"
#include "levels/deployment_settings.h"
#include "levels/level_view.h"
#include "levels/opponent_spawner.h"
#include "platform/scene/data_reader.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

using nlohmann::json;
using zen::DataReader;

namespace {

bool ReadTroop(const json& e, const DataReader& r, int& troop) {
  if (e.contains("index")) return r.Int(e, "index", troop, 0, int(TroopRosterData::Get().troops.size()) - 1);
  std::string name;
  if (!r.Require(e, "troop") || !r.String(e, "troop", name)) return false;
  troop = TroopRosterData::Get().IndexOf(name);
  if (troop < 0) return r.Fail("troop", "\"" + name + "\" is not a troop of " + TroopRosterData::FILE);
  return true;
}

// A position on the battlefield, in the level root's frame: a unit off the field is never reached.
bool ReadPlace(const json& e, const DataReader& r, float& x, float& z) {
  const double half = DeploymentSettings::Get().fieldHalfSize;
  return r.Require(e, "x") && r.Float(e, "x", x, -half, half) && r.Require(e, "z") &&
         r.Float(e, "z", z, -half - LevelData::ROOT_Z, half - LevelData::ROOT_Z);
}

}  // namespace

bool LevelData::Parse(std::string_view text, std::string_view fileName, LevelData& out) {
  DataReader r(fileName);
  std::string error;
  auto doc = zen::ParseJson(text, error);
  if (!doc) return r.Fail("", error);
  const json& j = *doc;
  if (!j.is_object()) return r.Fail("", "not a JSON object");
  LevelData level;
  if (!r.String(j, "title", level.title) || !r.Int(j, "extraSize", level.extraSize, 0, 1000)) return false;

  const json *units, *groups, *spawners;
  if (!r.List(j, "units", units, MAX_UNITS) || !r.List(j, "groups", groups, MAX_UNITS) ||
      !r.List(j, "spawners", spawners, MAX_UNITS))
    return false;
  if (units) {
    for (size_t i = 0; i < units->size(); ++i) {
      DataReader er = r.Child("units[" + std::to_string(i) + "]");
      LevelUnit u;
      const json& e = (*units)[i];
      if (!e.is_object()) return er.Fail("", "must be an object");
      if (!ReadTroop(e, er, u.troop) || !ReadPlace(e, er, u.x, u.z)) return false;
      level.units.push_back(u);
    }
  }
  // A group is a block of rows x columns units centred on (x, z), the first row nearest the player.
  if (groups) {
    const double half = DeploymentSettings::Get().fieldHalfSize;
    for (size_t i = 0; i < groups->size(); ++i) {
      DataReader er = r.Child("groups[" + std::to_string(i) + "]");
      const json& e = (*groups)[i];
      if (!e.is_object()) return er.Fail("", "must be an object");
      int troop = 0, rows = 1, columns = 1;
      float x = 0, z = 0, spacing = 1.5f;
      if (!ReadTroop(e, er, troop) || !ReadPlace(e, er, x, z) || !er.Int(e, "rows", rows, 1, MAX_UNITS) ||
          !er.Int(e, "columns", columns, 1, MAX_UNITS) || !er.Float(e, "spacing", spacing, 0.5, 2 * half))
        return false;
      if (level.units.size() + size_t(rows) * size_t(columns) > size_t(MAX_UNITS))
        return er.Fail("rows", "the level would have more than " + std::to_string(MAX_UNITS) + " units");
      const float w = (columns - 1) * 0.5f * spacing, d = (rows - 1) * 0.5f * spacing;
      if (std::abs(x) + w > half || z + d + ROOT_Z > half || z - d + ROOT_Z < -half)
        return er.Fail("spacing", "the group reaches off the battlefield");
      for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c)
          level.units.push_back(
              {troop, x + (c - (columns - 1) * 0.5f) * spacing, z - (row - (rows - 1) * 0.5f) * spacing});
    }
  }
  if (spawners) {
    for (size_t i = 0; i < spawners->size(); ++i) {
      DataReader er = r.Child("spawners[" + std::to_string(i) + "]");
      const json& e = (*spawners)[i];
      if (!e.is_object()) return er.Fail("", "must be an object");
      LevelSpawner s;
      if (!ReadTroop(e, er, s.troop) || !ReadPlace(e, er, s.x, s.z)) return false;
      level.spawners.push_back(s);
    }
  }
  if (level.units.size() + level.spawners.size() > size_t(MAX_UNITS))
    return r.Fail("units", "the level has more than " + std::to_string(MAX_UNITS) + " units");
  if (level.units.empty() && level.spawners.empty()) return r.Fail("units", "the level has no opposing unit");
  out = std::move(level);
  return true;
}

void LevelData::Build(const LevelData& level, zen::GameObject& root) {
  LevelView* view = root.AddComponent<LevelView>();
  view->extraSize = level.extraSize;
  const auto& roster = TroopRosterData::Get();
  for (const LevelUnit& u : level.units) {
    const std::string& name = roster.troops[size_t(u.troop)].name;
    zen::GameObject* tmpl = zen::Resources::Load(SoldierBuilder::PathOf(name));
    if (!tmpl) continue;
    zen::GameObject* unit = zen::Instantiate(*tmpl, &root.transform());
    unit->SetName(name);
    unit->transform().SetLocalPosition({u.x, 0, u.z});
    unit->transform().SetLocalRotation(zen::Quat::Euler(0, 180, 0));
  }
  for (const LevelSpawner& s : level.spawners) {
    zen::GameObject* marker = zen::GameObject::Create("OpponentSpawner", &root.transform());
    marker->transform().SetLocalPosition({s.x, 0, s.z});
    marker->AddComponent<OpponentSpawner>()->index = s.troop;
  }
}

void LevelData::RegisterTemplates() {
  zen::Resources::RegisterPrefix(PREFAB_PATH, [](std::string_view path, zen::GameObject& root) {
    std::string file = std::string(path) + ".json";
    auto text = zen::Resources::LoadText(file);
    if (!text) return false;
    LevelData level;
    if (!Parse(*text, file, level)) return false;
    Build(level, root);
    return true;
  });
}
