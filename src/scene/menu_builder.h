// Builds the main menu page template (level, play, settings with the sound switch, shop, gift,
// leaderboard, achievements, share and rate), the rating prompt and the leaderboard and
// achievements panel of the game scene.
#pragma once

#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

class MenuBuilder {
 public:
  /// Resource path of the menu page template.
  static constexpr const char* MENU_PAGE_PATH = "UI/Pages/Menu";
  /// The menu page template, built once per run.
  static zen::GameObject* MenuTemplate();
  /// The rating prompt with its service, closed, under `uiRoot`.
  static void BuildRatePrompt(zen::Transform* uiRoot);
  /// The leaderboard and achievements panel, closed, under `uiRoot`; the desktop social service
  /// opens it in place of the platform's views.
  static void BuildSocialPanel(zen::Transform* uiRoot);
};
