// Builds the game-over screen into the in-game display: the victory panel with its three steps
// (score and stars, coins to claim, unlock progress), the defeat panel, the coin burst that flies
// to the coin counter and the firework in front of the camera.
#pragma once

#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

class UIButton;
class UIGameOver;

class GameOverBuilder {
 public:
  /// Name of the screen's object; the display's game-over state activates it.
  static constexpr const char* SCREEN = "GameOverScreen";

  /// Builds the screen, inactive, under `displayRoot`; coins fly to `coinCounter`; the buttons act
  /// through `ops`.
  static UIGameOver* Build(zen::Transform* displayRoot, zen::Transform* coinCounter, UIButton* ops);
};
