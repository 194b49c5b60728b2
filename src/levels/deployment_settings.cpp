/*
 * Turns JSON text into level and drawing settings and hands out one shared copy, loaded on first
 * use. Parse fills a local object and stops at the first bad field.
 */
#include "levels/deployment_settings.h"

#include <nlohmann/json.hpp>

#include "platform/scene/data_reader.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"

bool DeploymentSettings::Parse(std::string_view text, std::string_view fileName, DeploymentSettings& out) {
  zen::DataReader r(fileName);
  std::string error;
  auto doc = zen::ParseJson(text, error);
  if (!doc) return r.Fail("", error);
  const nlohmann::json& j = *doc;
  if (!j.is_object()) return r.Fail("", "not a JSON object");
  DeploymentSettings s;
  // The field's half size also bounds the baked navigation surface and every place on the field.
  if (!r.Int(j, "maxLevel", s.maxLevel, 1, 1000) || !r.Int(j, "maxEnvironment", s.maxEnvironment, 1, 100) ||
      !r.Colour(j, "cameraDayColor", s.cameraDayColor) ||
      !r.Colour(j, "cameraNightColor", s.cameraNightColor) ||
      !r.Float(j, "fieldHalfSize", s.fieldHalfSize, 5, 100))
    return false;
  // The drawing block is optional; without it the member defaults stay.
  if (j.contains("drawing")) {
    const nlohmann::json& d = j["drawing"];
    zen::DataReader dr = r.Child("drawing");
    // Full width of the field: a half size of 20 gives 40, so minXToDraw may lie between -40 and
    // 40. fieldHalfSize must therefore be read before this block.
    const double reach = 2 * s.fieldHalfSize;
    if (!d.is_object()) return dr.Fail("", "must be an object");
    if (!dr.Float(d, "zOffset", s.zOffset, 0.01, reach) ||
        !dr.Float(d, "minDistanceToDraw", s.minDistanceToDraw, 0, reach) ||
        !dr.Float(d, "maxDistance", s.maxDistance, 0.01, 1000) ||
        !dr.Float(d, "minXToDraw", s.minXToDraw, -reach, reach) ||
        !dr.Float(d, "minZToDraw", s.minZToDraw, -reach, reach) ||
        !dr.Float(d, "maxZToDraw", s.maxZToDraw, -reach, reach))
      return false;
  }
  // Assigned only after all checks pass, which lets Get return intact defaults when the file is
  // bad.
  out = s;
  return true;
}

const DeploymentSettings& DeploymentSettings::Get() {
  // The initialiser runs once, so later edits to the file are not picked up during the run.
  static DeploymentSettings settings = [] {
    DeploymentSettings s;
    auto text = zen::Resources::LoadText(FILE);
    if (!text)
      zen::Log::Errorf("%s: missing; the built-in defaults are used", FILE);
    else
      Parse(*text, FILE, s);
    return s;
  }();
  return settings;
}
