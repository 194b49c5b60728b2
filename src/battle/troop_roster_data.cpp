#include "battle/troop_roster_data.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/scene/log.h"
#include "platform/scene/resources.h"

namespace {

using nlohmann::json;

// Thrown inside Parse only, to end it with the first offending field.
struct BadField {
  std::string field;
  std::string what;
};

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

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
zen::Color ColorField(const json& obj, const char* name, const std::string& where, bool required = true,
                      zen::Color fallback = zen::Color::White()) {
  auto it = obj.find(name);
  if (it == obj.end()) {
    if (required) throw BadField{where + name, "is missing"};
    return fallback;
  }
  const std::string s = it->is_string() ? it->get<std::string>() : std::string();
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
    throw BadField{where + name, "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\""};
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) throw BadField{where + name, "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\""};
    c[k] = float(hi * 16 + lo) / 255.f;
  }
  return {c[0], c[1], c[2], c[3]};
}

std::string StringField(const json& obj, const char* name, const std::string& where) {
  auto it = obj.find(name);
  if (it == obj.end()) throw BadField{where + name, "is missing"};
  if (!it->is_string() || it->get<std::string>().empty())
    throw BadField{where + name, "must be a non-empty string"};
  return it->get<std::string>();
}

float NumberField(const json& obj, const char* name, const std::string& where, float fallback, float lo,
                  float hi) {
  auto it = obj.find(name);
  if (it == obj.end()) return fallback;
  if (!it->is_number() || it->get<double>() < lo || it->get<double>() > hi)
    throw BadField{where + name, "must be a number from " + std::to_string(lo) + " to " + std::to_string(hi)};
  return it->get<float>();
}

SideColors Side(const json& sides, const char* name) {
  const std::string where = std::string("sides.") + name;
  auto it = sides.find(name);
  if (it == sides.end()) throw BadField{where, "is missing"};
  if (!it->is_object()) throw BadField{where, "must be an object"};
  return {ColorField(*it, "body", where + "."), ColorField(*it, "other", where + ".")};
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
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    zen::Log::Errorf("troop roster %.*s: not a JSON object", int(fileName.size()), fileName.data());
    return false;
  }
  TroopRosterData r;
  try {
    auto sides = doc.find("sides");
    if (sides == doc.end()) throw BadField{"sides", "is missing"};
    if (!sides->is_object()) throw BadField{"sides", "must be an object"};
    r.player = Side(*sides, "player");
    r.enemy = Side(*sides, "enemy");
    r.skin = ColorField(doc, "skin", "");

    auto troops = doc.find("troops");
    if (troops == doc.end()) throw BadField{"troops", "is missing"};
    if (!troops->is_array() || troops->empty()) throw BadField{"troops", "must be a non-empty array"};
    std::set<std::string> names;
    for (size_t i = 0; i < troops->size(); ++i) {
      const std::string where = "troops[" + std::to_string(i) + "].";
      const json& t = (*troops)[i];
      if (!t.is_object()) throw BadField{where.substr(0, where.size() - 1), "must be an object"};
      TroopDef d;
      d.name = StringField(t, "name", where);
      if (d.name.find('/') != std::string::npos) throw BadField{where + "name", "must not contain '/'"};
      if (!names.insert(d.name).second) throw BadField{where + "name", "repeats '" + d.name + "'"};
      d.kind = StringField(t, "kind", where);
      bool knownKind = false;
      for (std::string_view k : Kinds()) knownKind |= k == d.kind;
      if (!knownKind) throw BadField{where + "kind", "names no fighting kind ('" + d.kind + "')"};
      const std::string hg = StringField(t, "headgear", where);
      bool knownHeadgear = false;
      for (auto& [n, h] : kHeadgear)
        if (n == hg) {
          d.headgear = h;
          knownHeadgear = true;
        }
      if (!knownHeadgear) throw BadField{where + "headgear", "names no headgear ('" + hg + "')"};
      d.accent = ColorField(t, "accent", where);
      d.secondary = ColorField(t, "secondary", where, false, d.accent);
      d.beard = ColorField(t, "beard", where, false, zen::Color::Clear());
      d.scale = NumberField(t, "scale", where, 1, 0.5f, 2);
      d.movementSpeed = NumberField(t, "movementSpeed", where, 5, 0.1f, 50);
      auto ink = t.find("maxInk");
      if (ink == t.end()) throw BadField{where + "maxInk", "is missing"};
      if (!ink->is_number_integer() || ink->get<long long>() < 1 || ink->get<long long>() > 1000)
        throw BadField{where + "maxInk", "must be a whole number from 1 to 1000"};
      d.maxInk = ink->get<int>();
      r.troops.push_back(std::move(d));
    }
  } catch (const BadField& e) {
    zen::Log::Errorf("troop roster %.*s: %s %s", int(fileName.size()), fileName.data(), e.field.c_str(),
                     e.what.c_str());
    return false;
  }
  out = std::move(r);
  return true;
}

const TroopRosterData& TroopRosterData::Get() {
  if (!g_loaded) Reload();
  return Loaded();
}

void TroopRosterData::Reload() {
  g_loaded = true;
  Loaded() = TroopRosterData{};
  auto text = zen::Resources::LoadText(FILE);
  if (!text) {
    zen::Log::Errorf("troop roster %s: cannot be read", FILE);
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
