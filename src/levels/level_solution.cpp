/*
 * Turns a level's winning drawing into JSON text and back. Parse fills a local LevelSolution and
 * moves it into `out` only after the last check, so a failed parse leaves the caller's object as
 * it was. ToJson writes the same eight keys that Parse lists as known, so a field added to one has
 * to be added to the other.
 */
#include "levels/level_solution.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "levels/deployment_settings.h"
#include "levels/level_data.h"
#include "platform/scene/data_reader.h"

std::string LevelSolution::PathOf(int level) {
  return std::string(LevelData::PREFAB_PATH) + std::to_string(level) + SUFFIX;
}

int LevelSolution::PointCount() const {
  int n = 0;
  for (const DrawnStroke& s : strokes) n += int(s.points.size());
  return n;
}

bool LevelSolution::Parse(std::string_view text, std::string_view fileName, int troopCount,
                          LevelSolution& out) {
  zen::DataReader r(fileName);
  std::string error;
  auto doc = zen::ParseJson(text, error);
  if (!doc) return r.Fail("", error);
  const nlohmann::json& j = *doc;
  if (!j.is_object()) return r.Fail("", "not a JSON object");
  LevelSolution s;
  int64_t seed = 1;
  const nlohmann::json* strokes = nullptr;
  const nlohmann::json* troops = nullptr;
  // The chain stops at the first failed read, which keeps the report to one error line. "troops"
  // is read without Require, so its pointer can stay null and is tested below; "strokes" is
  // required and dereferenced directly.
  if (!r.Known(j, {"level", "seed", "strokes", "troops", "winShare", "samples", "ownAlive", "seconds"}) ||
      !r.Require(j, "level") || !r.Int(j, "level", s.level, 0, 9999) || !r.Require(j, "seed") ||
      !r.Int64(j, "seed", seed, 0, int64_t(1) << 53) || !r.Require(j, "strokes") ||
      !r.List(j, "strokes", strokes, MAX_STROKES) || !r.List(j, "troops", troops, 1000) ||
      !r.Double(j, "winShare", s.winShare, -1, 1) || !r.Int(j, "samples", s.samples, 0, 100000) ||
      !r.Int(j, "ownAlive", s.ownAlive, 0, MAX_POINTS) || !r.Double(j, "seconds", s.seconds, 0, 86400))
    return false;
  // The range check above keeps the signed value between 0 and 2^53, so the cast cannot wrap, and
  // a double could hold the number exactly.
  s.seed = uint64_t(seed);
  // Points the drawing moves onto the field's edge at most; beyond the field they are a typo.
  const double reach = DeploymentSettings::Get().fieldHalfSize;
  int points = 0;
  for (size_t i = 0; i < strokes->size(); ++i) {
    const std::string field = "strokes[" + std::to_string(i) + "]";
    const nlohmann::json& e = (*strokes)[i];
    zen::DataReader sr = r.Child(field);
    if (!e.is_object()) return r.Fail(field, "must be an object");
    DrawnStroke stroke;
    if (!sr.Known(e, {"troop", "points"}) || !sr.Require(e, "troop") ||
        !sr.Int(e, "troop", stroke.troop, 0, troopCount - 1) || !sr.Require(e, "points") ||
        !sr.Points(e, "points", stroke.points, reach, MAX_POINTS))
      return false;
    if (stroke.points.empty()) return sr.Fail("points", "must not be empty");
    points += int(stroke.points.size());
    // The limit passed to Points covers one stroke only; this one covers the running sum. Strokes
    // of 300 and 201 points each pass alone, but together they make 501 and are refused.
    if (points > MAX_POINTS) return sr.Fail("points", "more than " + std::to_string(MAX_POINTS) + " in all");
    s.strokes.push_back(std::move(stroke));
  }
  if (s.strokes.empty()) return r.Fail("strokes", "must not be empty");
  if (troops) {
    for (size_t i = 0; i < troops->size(); ++i) {
      const nlohmann::json& t = (*troops)[i];
      // The integer test comes first because get would throw on a string, and it also turns away
      // 2.0. The range is compared in 64 bits, before the value is narrowed to int.
      if (!t.is_number_integer() || t.get<int64_t>() < 0 || t.get<int64_t>() >= troopCount)
        return r.Fail("troops[" + std::to_string(i) + "]",
                      "must be a troop index below " + std::to_string(troopCount));
      s.troops.push_back(int(t.get<int64_t>()));
    }
  }
  out = std::move(s);
  return true;
}

std::string LevelSolution::ToJson() const {
  using nlohmann::json;
  // Rounds in double, so dump prints short decimals instead of a float's long tail: 1.234 becomes
  // 123.4, then 123, then 1.23.
  auto cm = [](float v) { return std::round(double(v) * 100) / 100; };
  json strokesJson = json::array();
  for (const DrawnStroke& s : strokes) {
    json pts = json::array();
    // A braced pair of numbers becomes a JSON array [x, z], the ground z being held in p.y; braced
    // pairs that start with a string, as below, become an object.
    for (const zen::Vec2& p : s.points) pts.push_back({cm(p.x), cm(p.y)});
    strokesJson.push_back({{"troop", s.troop}, {"points", pts}});
  }
  json j = {{"level", level},
            {"seed", seed},
            {"troops", troops},
            {"winShare", std::round(winShare * 1000) / 1000},
            {"samples", samples},
            {"ownAlive", ownAlive},
            {"seconds", std::round(seconds * 10) / 10},
            {"strokes", strokesJson}};
  // One stroke per line keeps a re-solve's diff readable.
  std::string out = "{\n";
  bool first = true;
  // nlohmann's json object sorts its keys by name, so this list fixes the order in the file.
  for (const char* key : {"level", "seed", "troops", "winShare", "samples", "ownAlive", "seconds"}) {
    out += std::string(first ? "" : ",\n") + "  \"" + key + "\": " + j[key].dump();
    first = false;
  }
  out += ",\n  \"strokes\": [\n";
  for (size_t i = 0; i < strokesJson.size(); ++i)
    out += "    " + strokesJson[i].dump() + (i + 1 < strokesJson.size() ? ",\n" : "\n");
  out += "  ]\n}\n";
  return out;
}
