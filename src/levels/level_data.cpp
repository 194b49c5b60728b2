#include "levels/level_data.h"

#include <nlohmann/json.hpp>

#include "battle/soldier_builder.h"
#include "battle/troop_roster_data.h"
#include "levels/level_view.h"
#include "levels/opponent_spawner.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

using nlohmann::json;

bool DataReader::Fail(std::string_view field, std::string_view message) const {
  zen::Log::Errorf("%s: %s%.*s: %.*s", file_.c_str(), prefix_.c_str(), int(field.size()), field.data(),
                   int(message.size()), message.data());
  return false;
}

bool DataReader::Int(const json& j, const char* key, int& out, int min) const {
  if (!j.contains(key)) return true;
  const json& v = j[key];
  if (!v.is_number_integer()) return Fail(key, "must be an integer");
  if (v.get<int>() < min) return Fail(key, "must be at least " + std::to_string(min));
  out = v.get<int>();
  return true;
}

bool DataReader::Float(const json& j, const char* key, float& out, float min) const {
  if (!j.contains(key)) return true;
  const json& v = j[key];
  if (!v.is_number()) return Fail(key, "must be a number");
  if (v.get<float>() < min) return Fail(key, "must be at least " + std::to_string(min));
  out = v.get<float>();
  return true;
}

bool DataReader::RequireFloat(const json& j, const char* key, float& out) const {
  if (!j.contains(key)) return Fail(key, "is missing");
  return Float(j, key, out);
}

bool DataReader::Colour(const json& j, const char* key, zen::Color& out) const {
  if (!j.contains(key)) return true;
  const json& v = j[key];
  std::string s = v.is_string() ? v.get<std::string>() : "";
  if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    return Fail(key, "must be a colour \"#rrggbb\"");
  out = zen::Color::Hex(uint32_t(std::stoul(s.substr(1), nullptr, 16)));
  return true;
}

bool DataReader::String(const json& j, const char* key, std::string& out) const {
  if (!j.contains(key)) return true;
  if (!j[key].is_string()) return Fail(key, "must be a string");
  out = j[key].get<std::string>();
  return true;
}

namespace {

bool ReadTroop(const json& e, const DataReader& r, int& troop) {
  if (e.contains("index"))
    return r.Int(e, "index", troop, 0) && (troop < int(TroopRosterData::Get().troops.size()) ||
                                           r.Fail("index", "names no troop of the roster"));
  if (!e.contains("troop")) return r.Fail("troop", "is missing");
  std::string name;
  if (!r.String(e, "troop", name)) return false;
  troop = TroopRosterData::Get().IndexOf(name);
  if (troop < 0) return r.Fail("troop", "\"" + name + "\" is not a troop of " + TroopRosterData::FILE);
  return true;
}

}  // namespace

bool LevelData::Parse(std::string_view text, std::string_view fileName, LevelData& out) {
  json j = json::parse(text, nullptr, false);
  DataReader r(fileName);
  if (j.is_discarded() || !j.is_object()) return r.Fail("", "not a JSON object");
  LevelData level;
  if (!r.String(j, "title", level.title) || !r.Int(j, "extraSize", level.extraSize, 0)) return false;

  auto list = [&](const char* key) -> const json* {
    if (!j.contains(key)) return nullptr;
    return &j[key];
  };
  if (const json* units = list("units")) {
    if (!units->is_array()) return r.Fail("units", "must be a list");
    for (size_t i = 0; i < units->size(); ++i) {
      DataReader er(fileName, "units[" + std::to_string(i) + "].");
      LevelUnit u;
      const json& e = (*units)[i];
      if (!e.is_object()) return er.Fail("", "must be an object");
      if (!ReadTroop(e, er, u.troop) || !er.RequireFloat(e, "x", u.x) || !er.RequireFloat(e, "z", u.z))
        return false;
      level.units.push_back(u);
    }
  }
  // A group is a block of rows x columns units centred on (x, z), the first row nearest the player.
  if (const json* groups = list("groups")) {
    if (!groups->is_array()) return r.Fail("groups", "must be a list");
    for (size_t i = 0; i < groups->size(); ++i) {
      DataReader er(fileName, "groups[" + std::to_string(i) + "].");
      const json& e = (*groups)[i];
      if (!e.is_object()) return er.Fail("", "must be an object");
      int troop = 0, rows = 1, columns = 1;
      float x = 0, z = 0, spacing = 1.5f;
      if (!ReadTroop(e, er, troop) || !er.RequireFloat(e, "x", x) || !er.RequireFloat(e, "z", z) ||
          !er.Int(e, "rows", rows, 1) || !er.Int(e, "columns", columns, 1) ||
          !er.Float(e, "spacing", spacing, 0.5f))
        return false;
      for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c)
          level.units.push_back(
              {troop, x + (c - (columns - 1) * 0.5f) * spacing, z - (row - (rows - 1) * 0.5f) * spacing});
    }
  }
  if (const json* spawners = list("spawners")) {
    if (!spawners->is_array()) return r.Fail("spawners", "must be a list");
    for (size_t i = 0; i < spawners->size(); ++i) {
      DataReader er(fileName, "spawners[" + std::to_string(i) + "].");
      const json& e = (*spawners)[i];
      if (!e.is_object()) return er.Fail("", "must be an object");
      LevelSpawner s;
      if (!ReadTroop(e, er, s.troop) || !er.RequireFloat(e, "x", s.x) || !er.RequireFloat(e, "z", s.z))
        return false;
      level.spawners.push_back(s);
    }
  }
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
