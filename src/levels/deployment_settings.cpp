#include "levels/deployment_settings.h"

#include <nlohmann/json.hpp>

#include "levels/level_data.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"

bool DeploymentSettings::Parse(std::string_view text, std::string_view fileName, DeploymentSettings& out) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  DataReader r(fileName);
  if (j.is_discarded() || !j.is_object()) return r.Fail("", "not a JSON object");
  DeploymentSettings s;
  if (!r.Int(j, "maxLevel", s.maxLevel, 1) || !r.Int(j, "maxEnvironment", s.maxEnvironment, 1) ||
      !r.Colour(j, "cameraDayColor", s.cameraDayColor) ||
      !r.Colour(j, "cameraNightColor", s.cameraNightColor) ||
      !r.Float(j, "fieldHalfSize", s.fieldHalfSize, 1))
    return false;
  if (j.contains("drawing")) {
    const nlohmann::json& d = j["drawing"];
    DataReader dr(fileName, "drawing.");
    if (!d.is_object()) return dr.Fail("", "must be an object");
    if (!dr.Float(d, "zOffset", s.zOffset, 0.01f) ||
        !dr.Float(d, "minDistanceToDraw", s.minDistanceToDraw, 0) ||
        !dr.Float(d, "maxDistance", s.maxDistance, 0.01f) || !dr.Float(d, "minXToDraw", s.minXToDraw) ||
        !dr.Float(d, "minZToDraw", s.minZToDraw) || !dr.Float(d, "maxZToDraw", s.maxZToDraw))
      return false;
  }
  out = s;
  return true;
}

const DeploymentSettings& DeploymentSettings::Get() {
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
