// Environment templates as data: "Prefabs/Environments/N" is built from
// assets/Prefabs/Environments/N.json (ground and cliff colours, low-poly scenery, the
// post-processing profile), validated with errors that name the file and the field.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/post_process_volume.h"
#include "platform/scene/game_object.h"

/// One piece of scenery.
struct SceneryItem {
  /// One of EnvironmentData::KINDS.
  std::string kind;
  float x = 0, z = 0, scale = 1, yaw = 0;
};

/// A parsed environment file.
struct EnvironmentData {
  static constexpr const char* PREFAB_PATH = "Prefabs/Environments/";
  /// Scenery stands on the land around the field, no farther out than this from its centre.
  static constexpr double SCENERY_REACH = 200;
  /// A few hundred pieces make a rich field; many more would not finish building.
  static constexpr size_t MAX_SCENERY = 2000;

  /// The kinds of scenery an environment may place.
  static constexpr std::string_view KINDS[] = {"tree",   "pine",    "rock",  "bush", "flower",
                                               "cactus", "palm",    "dune",  "wall", "tower",
                                               "barrel", "snowman", "torch", "reed", "tent"};

  std::string title;
  zen::Color ground = zen::Color::Hex(0x7cc26b);
  /// Stripes mown into the field.
  zen::Color groundStripe = zen::Color::Hex(0x74b964);
  zen::Color cliff = zen::Color::Hex(0x8a6a4a);
  /// The land around and below the battlefield.
  zen::Color surround = zen::Color::Hex(0x5f9e52);
  zen::Color foliage = zen::Color::Hex(0x3f9b4a);
  zen::Color trunk = zen::Color::Hex(0x7a5234);
  zen::Color rock = zen::Color::Hex(0x9aa2ab);
  /// Roofs, tents, flames and noses.
  zen::Color accent = zen::Color::Hex(0xd8443a);
  zen::PostProcessProfile profile;
  std::vector<SceneryItem> scenery;

  static bool Parse(std::string_view text, std::string_view fileName, EnvironmentData& out);
  /// Builds the template under `root`: an EnvironmentView with the profile, the ground and the
  /// scenery merged into a few meshes.
  static void Build(const EnvironmentData& env, float fieldHalfSize, zen::GameObject& root);
  /// Registers the "Prefabs/Environments/" family.
  static void RegisterTemplates();
};
