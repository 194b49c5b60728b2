// Builds the in-game display of the game scene: the deploy bar with its troop buttons, the ink
// counters, the undo, clear and go buttons, the hints and messages, the coin counter, and the
// display's animator with its pre-game, battle and game-over states.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/scene/game_object.h"

class DeployButtonView;
class UIController;

/// One troop of the bar: its template name, picture colour and ink.
struct DeployTroop {
  std::string name;
  zen::Color color = zen::Color::White();
  int maxInk = 10;
};

/// What the scene wires to its controllers.
struct InGameDisplay {
  /// Left inactive: activate it once the controllers it reads are wired.
  zen::GameObject* root = nullptr;
  zen::Canvas* canvas = nullptr;
  UIController* controller = nullptr;
  std::vector<DeployButtonView*> buttons;
  zen::GameObject* inkParent = nullptr;
  zen::Image* inkFill = nullptr;
  zen::Image* totalInkFill = nullptr;
  zen::GameObject* unitFullMessage = nullptr;
  zen::GameObject* drawHereText = nullptr;
};

class InGameDisplayBuilder {
 public:
  /// Sort order of the display's canvas: above the pages, below the popups.
  static constexpr int SORT_ORDER = 5;
  /// Distance between two troop buttons in the bar (the holder offsets assume it).
  static constexpr float BUTTON_SPACING = 100;

  /// Builds the display; the troop buttons follow `troops` in bar order.
  static InGameDisplay Build(const std::vector<DeployTroop>& troops);
};
