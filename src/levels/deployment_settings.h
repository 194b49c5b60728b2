// The scene-set values of levels and deployment (level count, drawing area, camera colours, the
// deploy bar's layout), read from one data file so designers tune them without code.
#pragma once

#include <string_view>

#include "platform/scene/math.h"

/// Values the game scene gives its level, drawing and environment controllers.
struct DeploymentSettings {
  /// The data file under the assets root.
  static constexpr const char* FILE = "data/deployment.json";

  /// Number of level templates ("Prefabs/Levels/0" ... maxLevel - 1).
  int maxLevel = 12;
  /// Number of environment templates.
  int maxEnvironment = 4;
  zen::Color cameraDayColor = zen::Color::Hex(0x8ccff0);
  zen::Color cameraNightColor = zen::Color::Hex(0x1c2447);
  // Drawing (DrawController).
  float zOffset = 10;
  float minDistanceToDraw = 0.5f;
  float maxDistance = 100;
  float minXToDraw = -12;
  float minZToDraw = -12;
  float maxZToDraw = 12;
  /// Half extents of the battlefield's ground (its dead zones lie just outside).
  float fieldHalfSize = 20;

  /// Parses the JSON text; false with one error naming `fileName` and the field when it is bad
  /// (`out` is then unchanged).
  static bool Parse(std::string_view text, std::string_view fileName, DeploymentSettings& out);
  /// FILE, loaded once; the defaults (with the error logged) when it is missing or bad.
  static const DeploymentSettings& Get();
};
