// The in-game display's driver: the animator behind its pre-game, battle and game-over states, the
// tutorial hints, the drawn-line hint, the deploy bar's position and the ink video button.
#pragma once

#include <functional>

#include "platform/anim/animator.h"
#include "platform/canvas/button.h"
#include "platform/canvas/rect_transform.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"

class UIGameCurrencyBalance;

/// One per game scene, reached through `Controller::self->uiController`.
class UIController : public zen::Behaviour {
 public:
  /// Animator of the display; triggers "PreGame", "InGame", "GameOver".
  zen::Ref<zen::Animator> anim;
  /// First hint of the first level (how to draw) and second hint (after the first line).
  zen::Ref<zen::GameObject> step1tutorial;
  zen::Ref<zen::GameObject> step2tutorial;
  /// Drawn-line hint shown while the army is drawn.
  zen::Ref<zen::GameObject> line;
  zen::Ref<UIGameCurrencyBalance> gameCurrencyBalance;
  /// Holder of the deploy bar, moved sideways to keep the chosen button in view.
  zen::Ref<zen::RectTransform> deployButtonsHolderRect;
  zen::Ref<zen::Button> inkVideoButton;
  /// The ink video button was shown in this pre-game phase.
  bool alreadyShown = false;
  /// The caller's callback of the no-video warning.
  std::function<void(bool)> isOKClicked;

  static void RegisterMessages(zen::MessageTable& t) { t.Add("HideMenuPage", &UIController::HideMenuPage); }

  void OnEnable() override;
  void OnDisable() override;

  void OnGameStart();
  /// Hides the second hint and the line; trigger "InGame".
  void ShowInGameUI();
  /// Starts IE_Victory.
  void OnVictory();
  /// One second later, the game-over state.
  zen::Routine IE_Victory();
  /// Trigger "GameOver".
  void ShowGameOverUI();
  /// Hides the ink video button and allows it to show again.
  void LoadPreGameUI();
  /// Anchored x of the deploy bar: 0 for index < 4, else 300 - 100 * index.
  void SetDeployButtonsHolder(int index);
  /// Shows the ink video button once per pre-game phase.
  void ShowVideoInkButton();
  void HideVideoInkButton();
  /// The notice "No video ads are available!"; OK calls `isClicked(true)`.
  void OpenPopupUponUnavailableAds(std::function<void(bool)> isClicked);
  /// Animation event of the pre-game state: the menu page leaves for the drawing screen.
  void HideMenuPage();
};
