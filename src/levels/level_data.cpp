/*
 * Reads a level file, checks it against the troop roster, the battlefield and the drawing area,
 * and builds the opposing side from it. Parse expands groups into single units before it reads
 * dead zones, because each zone is tested against the units and spawners gathered so far. Build
 * leans on those checks and does not repeat them. Positions are kept in the level root's frame,
 * which is shifted by ROOT_Z along z from the field's centre, so every comparison with the field
 * adds or subtracts that shift.
 */
#include "levels/level_data.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "battle/soldier_builder.h"
#include "battle/troop_roster_data.h"
#include "core/layers.h"
#include "levels/deployment_settings.h"
#include "levels/level_controller.h"
#include "levels/level_view.h"
#include "levels/opponent_spawner.h"
#include "platform/nav/nav_mesh_source.h"
#include "platform/physics/box_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/data_reader.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

using nlohmann::json;
using zen::DataReader;

namespace {

bool ReadTroop(const json& e, const DataReader& r, int& troop) {
  // When both keys are present the index wins and the name is not looked at. The range check here
  // is what lets Build index the roster directly.
  if (e.contains("index")) return r.Int(e, "index", troop, 0, int(TroopRosterData::Get().troops.size()) - 1);
  std::string name;
  if (!r.Require(e, "troop") || !r.String(e, "troop", name)) return false;
  troop = TroopRosterData::Get().IndexOf(name);
  if (troop < 0) return r.Fail("troop", "\"" + name + "\" is not a troop of " + TroopRosterData::FILE);
  return true;
}

// A position on the battlefield, in the level root's frame: a unit off the field is never reached.
bool ReadPlace(const json& e, const DataReader& r, float& x, float& z) {
  // The z limits are moved into the root's frame. With half 40 and the root at 30, z may run from
  // -70 to 10, which is -40 to 40 on the field.
  const double half = DeploymentSettings::Get().fieldHalfSize;
  return r.Require(e, "x") && r.Float(e, "x", x, -half, half) && r.Require(e, "z") &&
         r.Float(e, "z", z, -half - LevelData::ROOT_Z, half - LevelData::ROOT_Z);
}

bool Inside(const LevelDeadZone& d, float x, float z, float margin) {
  return std::abs(x - d.x) < d.width * 0.5f + margin && std::abs(z - d.z) < d.depth * 0.5f + margin;
}

bool ReadDeadZone(const json& e, const DataReader& r, LevelDeadZone& d) {
  if (!e.is_object()) return r.Fail("", "must be an object");
  const DeploymentSettings& s = DeploymentSettings::Get();
  const double half = s.fieldHalfSize;
  // Width and depth are at least 0.5, and kind is one of two names; BuildDeadZone treats whatever
  // is not a river as a chasm.
  if (!r.Require(e, "kind") || !r.Choice(e, "kind", d.kind, {"river", "chasm"}) ||
      !ReadPlace(e, r, d.x, d.z) || !r.Require(e, "width") || !r.Float(e, "width", d.width, 0.5, 2 * half) ||
      !r.Require(e, "depth") || !r.Float(e, "depth", d.depth, 0.5, 2 * half))
    return false;
  // Back to the field's frame, in which the field limits and the drawing area are given.
  const float z = d.z + LevelData::ROOT_Z;
  // The 0.01 absorbs float rounding, so a zone exactly as wide as the field still passes.
  if (std::abs(d.x) + d.width * 0.5f > half + 0.01f || std::abs(z) + d.depth * 0.5f > half + 0.01f)
    return r.Fail("width", "the dead zone reaches off the battlefield");
  // Soldiers drawn into a dead zone would die the moment the battle starts.
  const float x0 = std::min(s.minXToDraw, -s.minXToDraw), x1 = -x0;
  // Taking the smaller and larger value makes the test work whichever way round the settings give
  // the bounds.
  const float z0 = std::min(s.minZToDraw, s.maxZToDraw), z1 = std::max(s.minZToDraw, s.maxZToDraw);
  // Two rectangles overlap only if they do so on both axes, and touching edges do not count. If
  // drawing ends at x 10, a zone at 12 with width 4 starts at 10 and is accepted.
  if (d.x - d.width * 0.5f < x1 && d.x + d.width * 0.5f > x0 && z - d.depth * 0.5f < z1 &&
      z + d.depth * 0.5f > z0)
    return r.Fail("z", "the dead zone reaches into the drawing area");
  return true;
}

}  // namespace

bool LevelData::Load(int index, LevelData& out) {
  std::string file = std::string(PREFAB_PATH) + std::to_string(index) + ".json";
  auto text = zen::Resources::LoadText(file);
  if (!text) {
    zen::Log::Errorf("%s: cannot be read", file.c_str());
    return false;
  }
  return Parse(*text, file, out);
}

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
  // Each list is limited on its own here. The combined count can be checked only after groups are
  // expanded, so it is tested again below.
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
      // A group that names only a troop and a place is a single unit.
      int troop = 0, rows = 1, columns = 1;
      float x = 0, z = 0, spacing = 1.5f;
      if (!ReadTroop(e, er, troop) || !ReadPlace(e, er, x, z) || !er.Int(e, "rows", rows, 1, MAX_UNITS) ||
          !er.Int(e, "columns", columns, 1, MAX_UNITS) || !er.Float(e, "spacing", spacing, 0.5, 2 * half))
        return false;
      // Counted before anything is added, and in size_t, since rows and columns may each be as
      // large as MAX_UNITS.
      if (level.units.size() + size_t(rows) * size_t(columns) > size_t(MAX_UNITS))
        return er.Fail("rows", "the level would have more than " + std::to_string(MAX_UNITS) + " units");
      // Half the distance between the outermost unit centres. Three columns at spacing 2 give w =
      // 2, so the units stand at x - 2, x and x + 2.
      const float w = (columns - 1) * 0.5f * spacing, d = (rows - 1) * 0.5f * spacing;
      // The centre alone has passed ReadPlace, so the block's outer rows and columns are checked
      // here.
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
  const json* zones;
  if (!r.List(j, "deadZones", zones, MAX_DEAD_ZONES)) return false;
  for (size_t i = 0; zones && i < zones->size(); ++i) {
    LevelDeadZone d;
    if (!ReadDeadZone((*zones)[i], r.Child("deadZones[" + std::to_string(i) + "]"), d)) return false;
    // The margin of 0.5 also rejects units standing just outside the edge. Units that came from
    // groups are in this list too.
    for (const LevelUnit& u : level.units)
      if (Inside(d, u.x, u.z, 0.5f))
        return r.Fail("deadZones[" + std::to_string(i) + "]", "covers an opposing unit");
    for (const LevelSpawner& u : level.spawners)
      if (Inside(d, u.x, u.z, 0.5f))
        return r.Fail("deadZones[" + std::to_string(i) + "]", "covers an opposing spawner");
    level.deadZones.push_back(d);
  }
  if (j.contains("gives")) {
    std::string name;
    if (!r.String(j, "gives", name)) return false;
    level.gives = TroopRosterData::Get().IndexOf(name);
    if (level.gives < 0)
      return r.Fail("gives", "\"" + name + "\" is not a troop of " + TroopRosterData::FILE);
    // Troops up to this index are refused because GiveLevelTroop ignores them, and the gift would
    // silently never arrive.
    if (level.gives <= LevelController::MAX_PROGRESS_UNLOCK_INDEX)
      return r.Fail("gives",
                    "\"" + name + "\" is unlocked by the game-over progress; a level gives only shop troops");
  }
  // Spawners count as one unit each. Groups were held to the limit while expanding, but spawners
  // are added to the sum only here.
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
    // Needs no range check because ReadTroop accepted only indices within the roster.
    const std::string& name = roster.troops[size_t(u.troop)].name;
    zen::GameObject* tmpl = zen::Resources::Load(SoldierBuilder::PathOf(name));
    // A soldier whose template cannot be loaded is left out, and the rest of the level is still
    // built.
    if (!tmpl) continue;
    zen::GameObject* unit = zen::Instantiate(*tmpl, &root.transform());
    unit->SetName(name);
    unit->transform().SetLocalPosition({u.x, 0, u.z});
    // Half a turn about y makes the unit face the opposite way from its template.
    unit->transform().SetLocalRotation(zen::Quat::Euler(0, 180, 0));
  }
  for (const LevelSpawner& s : level.spawners) {
    zen::GameObject* marker = zen::GameObject::Create("OpponentSpawner", &root.transform());
    marker->transform().SetLocalPosition({s.x, 0, s.z});
    // The marker only records which troop belongs here; no soldier is created at this point.
    marker->AddComponent<OpponentSpawner>()->index = s.troop;
  }
  for (const LevelDeadZone& d : level.deadZones) BuildDeadZone(d, root);
  // LoadLevel reads this from the view after creating the level and passes it to GiveLevelTroop.
  view->gives = level.gives;
}

void LevelData::BuildDeadZone(const LevelDeadZone& d, zen::GameObject& root) {
  zen::GameObject* go = zen::GameObject::Create("DeadZone_" + d.kind, &root.transform());
  // ConfigureGameLayers leaves the player layer as the only one that meets this one, so other
  // bodies pass through the box.
  go->SetLayer(Layers::DEAD);
  go->transform().SetLocalPosition({d.x, 0, d.z});
  // The deadly box stands a little inside the drawn edge, so a unit on the bank lives on; it is
  // low, so a body flying over it does too.
  zen::BoxCollider* box = go->AddComponent<zen::BoxCollider>();
  // A zone 4 wide gets a box of 3.4, which is 0.3 in from each edge. The floor of 0.2 keeps the
  // size positive for the narrowest zone, where 0.5 - 0.6 would be negative.
  box->SetSize({std::max(0.2f, d.width - 0.6f), 1.0f, std::max(0.2f, d.depth - 0.6f)});
  // With a height of 1 the box spans -0.3 to 0.7.
  box->SetCenter({0, 0.2f, 0});
  box->SetTrigger(true);
  // Units find their way round it.
  zen::NavMeshSource* block = go->AddComponent<zen::NavMeshSource>();
  block->kind = zen::NavMeshSource::Kind::Obstacle;
  block->center = {0, 0.5f, 0};
  // The obstacle takes the full drawn size, unlike the trigger, so paths keep clear of the strip
  // between the two as well.
  block->size = {d.width, 2, d.depth};

  zen::MeshBuilder look;
  look.SetFlat(true);
  if (d.kind == "river") {
    // Layers are stacked so that each top lies above the one below: banks end at 0.03, water at
    // 0.05 and ripples at 0.065. Equal heights would flicker.
    look.SetColor(zen::Color::Hex(0xc9b27c));  // banks
    look.SetTransform(zen::Vec3{0, 0.015f, 0});
    look.Box({d.width + 0.5f, 0.03f, d.depth + 0.5f});
    look.SetColor(zen::Color::Hex(0x3d9fd8));
    look.SetTransform(zen::Vec3{0, 0.035f, 0});
    look.Box({d.width, 0.03f, d.depth});
    look.SetColor(zen::Color::Hex(0x8fd3f5));  // ripples
    // The limit is 0.31 rather than 0.3 so that rounding in the repeated addition cannot drop the
    // third ripple.
    for (float t = -0.3f; t <= 0.31f; t += 0.3f) {
      // Ripples are spread along the longer side, x when both are equal. A river 10 wide and 4
      // deep gets them at x -3, 0 and 3, each 1.8 long.
      const bool alongX = d.width >= d.depth;
      look.SetTransform(zen::Vec3{alongX ? t * d.width : 0, 0.055f, alongX ? 0 : t * d.depth});
      look.Box(alongX ? zen::Vec3{d.width * 0.18f, 0.02f, 0.12f} : zen::Vec3{0.12f, 0.02f, d.depth * 0.18f});
    }
  } else {
    // A dark drop with earthen walls, the rim just above the ground.
    look.SetColor(zen::Color::Hex(0x7a5a3c));
    // The same stacking as for the river: the rim ends at 0.04, the walls at 0.055 and the dark
    // centre at 0.07.
    look.SetTransform(zen::Vec3{0, 0.02f, 0});
    look.Box({d.width + 0.4f, 0.04f, d.depth + 0.4f});
    look.SetColor(zen::Color::Hex(0x4a3422));
    look.SetTransform(zen::Vec3{0, 0.045f, 0});
    look.Box({d.width, 0.02f, d.depth});
    look.SetColor(zen::Color::Hex(0x120c08));
    look.SetTransform(zen::Vec3{0, 0.06f, 0});
    look.Box({d.width - 0.5f, 0.02f, d.depth - 0.5f});
  }
  go->AddComponent<zen::MeshRenderer>(look.Build("DeadZone"),
                                      zen::Material::Create(zen::Color::White(), "DeadZone"));
}

void LevelData::RegisterTemplates() {
  // The requested path has no extension, so one is added to find the data file. Nothing is
  // attached to the root until Parse has accepted the whole level.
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
