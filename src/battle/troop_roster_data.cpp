/*
 * Turns the roster JSON into checked TroopRosterData and serves it as one shared instance. Get
 * loads on first use through Reload, which reads the text and hands it to Parse; Parse reads the
 * side and skin colours, then passes each list entry to ReadTroop. The readers stop at the first
 * problem and return false up the chain, while a local roster is being filled, so a bad file
 * leaves no half result.
 */
#include "battle/troop_roster_data.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/scene/data_reader.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"

namespace {

using nlohmann::json;

// Spellings accepted in the file, matched exactly, case included; a Headgear value without a row
// here can't be chosen by a troop. "None" has a row because the headgear key is required even for
// a bare head.
const std::pair<std::string_view, Headgear> kHeadgear[] = {
    {"None", Headgear::None},
    {"KnightHelmet", Headgear::KnightHelmet},
    {"Hood", Headgear::Hood},
    {"CaveHair", Headgear::CaveHair},
    {"HeadGuard", Headgear::HeadGuard},
    {"CrestHelmet", Headgear::CrestHelmet},
    {"NoseHelmet", Headgear::NoseHelmet},
    {"Headband", Headgear::Headband},
    {"StrawHat", Headgear::StrawHat},
    {"HornedHelmet", Headgear::HornedHelmet},
    {"Kabuto", Headgear::Kabuto},
    {"Crown", Headgear::Crown},
    {"WizardHat", Headgear::WizardHat},
    {"Goggles", Headgear::Goggles},
    {"FurHat", Headgear::FurHat},
    {"MinerHelmet", Headgear::MinerHelmet},
    {"PartyHat", Headgear::PartyHat},
};

bool ReadSide(const json& sides, const zen::DataReader& r, const char* name, SideColors& out) {
  if (!r.Require(sides, name)) return false;
  const zen::DataReader sr = r.Child(name);
  const json& side = sides[name];
  if (!side.is_object()) return sr.Fail("", "must be an object");
  return sr.Require(side, "body") && sr.Colour(side, "body", out.body, true) && sr.Require(side, "other") &&
         sr.Colour(side, "other", out.other, true);
}

// A non-empty name that is one of `names`.
bool ReadName(const json& t, const zen::DataReader& r, const char* key, std::string& out) {
  if (!r.Require(t, key) || !r.String(t, key, out, 64)) return false;
  return !out.empty() || r.Fail(key, "must be a non-empty string");
}

bool ReadTroop(const json& t, const zen::DataReader& r, TroopDef& d) {
  if (!t.is_object()) return r.Fail("", "must be an object");
  if (!ReadName(t, r, "name", d.name)) return false;
  // The name becomes the last part of the template path, so a slash would point into another
  // folder.
  if (d.name.find('/') != std::string::npos) return r.Fail("name", "must not contain '/'");
  if (!ReadName(t, r, "kind", d.kind)) return false;
  bool knownKind = false;
  for (std::string_view k : TroopRosterData::Kinds()) knownKind |= k == d.kind;
  if (!knownKind) return r.Fail("kind", "names no fighting kind ('" + d.kind + "')");
  std::string hg;
  if (!ReadName(t, r, "headgear", hg)) return false;
  bool knownHeadgear = false;
  for (auto& [n, h] : kHeadgear)
    if (n == hg) {
      d.headgear = h;
      knownHeadgear = true;
    }
  if (!knownHeadgear) return r.Fail("headgear", "names no headgear ('" + hg + "')");
  if (!r.Require(t, "accent") || !r.Colour(t, "accent", d.accent, true)) return false;
  // Copied before the optional read, so a troop without a secondary colour gets its accent as
  // trim; beard, scale and movement speed likewise keep their TroopDef defaults when left out.
  d.secondary = d.accent;
  return r.Colour(t, "secondary", d.secondary, true) && r.Colour(t, "beard", d.beard, true) &&
         r.Float(t, "scale", d.scale, 0.5, 2) && r.Float(t, "movementSpeed", d.movementSpeed, 0.1, 50) &&
         r.Require(t, "maxInk") && r.Int(t, "maxInk", d.maxInk, 1, 1000);
}

TroopRosterData& Loaded() {
  static TroopRosterData r;
  return r;
}
bool g_loaded = false;

}  // namespace

const std::vector<std::string_view>& TroopRosterData::Kinds() {
  static const std::vector<std::string_view> kinds = {
      "Sword",     "Club",   "Bow",        "Boxing",   "Spear",  "Shield",    "Stone", "Pitchfork",
      "Berserker", "Katana", "MagicStick", "Sorcerer", "Poison", "BoarRider", "Bomb",  "BalloonBow"};
  return kinds;
}

bool TroopRosterData::Parse(std::string_view text, std::string_view fileName, TroopRosterData& out) {
  const zen::DataReader r(fileName);
  std::string error;
  auto parsed = zen::ParseJson(text, error);
  if (!parsed) return r.Fail("", error);
  const json& doc = *parsed;
  if (!doc.is_object()) return r.Fail("", "not a JSON object");
  TroopRosterData roster;
  if (!r.Require(doc, "sides")) return false;
  const json& sides = doc["sides"];
  if (!sides.is_object()) return r.Fail("sides", "must be an object");
  const zen::DataReader sr = r.Child("sides");
  if (!ReadSide(sides, sr, "player", roster.player) || !ReadSide(sides, sr, "enemy", roster.enemy) ||
      !r.Require(doc, "skin") || !r.Colour(doc, "skin", roster.skin, true))
    return false;
  const json* troops;
  if (!r.Require(doc, "troops") || !r.List(doc, "troops", troops, MAX_TROOPS)) return false;
  if (troops->empty()) return r.Fail("troops", "must be a non-empty list");
  std::set<std::string> names;
  for (size_t i = 0; i < troops->size(); ++i) {
    // Puts the entry's index in the error path, so a problem in the third troop is reported under
    // troops[2].
    const zen::DataReader tr = r.Child("troops[" + std::to_string(i) + "]");
    TroopDef d;
    if (!ReadTroop((*troops)[i], tr, d)) return false;
    // insert gives false for a name already seen. Names must be unique because Find and IndexOf
    // stop at the first match, which would put a second troop of that name out of reach.
    if (!names.insert(d.name).second) return tr.Fail("name", "repeats '" + d.name + "'");
    roster.troops.push_back(std::move(d));
  }
  out = std::move(roster);
  return true;
}

const TroopRosterData& TroopRosterData::Get() {
  if (!g_loaded) Reload();
  return Loaded();
}

void TroopRosterData::Reload() {
  // Set before the read, so a missing or bad file is tried once and later Get calls return the
  // empty roster instead of reading and logging again; another Reload retries.
  g_loaded = true;
  // The shared object is refilled in place: references from Get stay valid and see the new data,
  // but TroopDef pointers from Find into the old list must not be kept. Emptying it first means a
  // failed load leaves no old troops behind.
  Loaded() = TroopRosterData{};
  auto text = zen::Resources::LoadText(FILE);
  if (!text) {
    zen::Log::Errorf("%s: cannot be read", FILE);
    return;
  }
  Parse(*text, FILE, Loaded());
}

const TroopDef* TroopRosterData::Find(std::string_view name) const {
  for (const TroopDef& t : troops)
    if (t.name == name) return &t;
  return nullptr;
}

int TroopRosterData::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < troops.size(); ++i)
    if (troops[i].name == name) return int(i);
  return -1;
}

std::vector<std::string> TroopRosterData::TemplateNames() const {
  std::vector<std::string> names;
  for (const TroopDef& t : troops) names.push_back(t.name);
  return names;
}
