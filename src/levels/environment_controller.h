// The battlefield's scenery: loads the environment template stored under "environemt", sets the
// camera colour for day or night, and advances the environment every five levels.
#pragma once

#include "platform/render/post_process_volume.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

/// One in the game scene, reached through `Controller::self->environmentController`.
class EnvironmentController : public zen::Behaviour {
 public:
  /// Settings key of the current environment index (spelt as stored).
  static constexpr const char* ENVIRONMENT_KEY = "environemt";
  /// Environment index shown at night.
  static constexpr int NIGHT_ENVIRONMENT = 3;

  /// Number of environment templates.
  int maxEnvironment = 3;
  /// The scene's post-processing volume; the environment's profile goes here.
  zen::Ref<zen::PostProcessVolume> volume;
  zen::Color cameraDayColor = zen::Color::Hex(0x8ccff0);
  zen::Color cameraNightColor = zen::Color::Hex(0x1c2447);

  /// Creates the current environment and sets the camera colour.
  void Start() override;
  /// "environemt" (0 when absent).
  int GetEnvironment() const;
  /// On levels that are multiples of 5, moves to the next environment (cycling).
  void GetNextEnvironment(int level);
  /// The environment after `current` when `level` is reached (the rule of GetNextEnvironment).
  static int NextEnvironment(int current, int level, int maxEnvironment);
  /// The environment a player sees on first reaching `level` from a fresh start.
  static int EnvironmentOnReaching(int level, int maxEnvironment);
  /// The night colour for environment 3, else the day colour, on the battle camera.
  void SetCameraColor();
};
