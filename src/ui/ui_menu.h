// The main menu page: the level number, the play button, the settings group with the sound switch,
// the shop panel, and the rate button that disappears once the game is rated.
#pragma once

#include "platform/anim/animator.h"
#include "platform/canvas/rect_transform.h"
#include "platform/canvas/text.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"
#include "ui/ui_page.h"

class UIMenu : public zen::Behaviour {
 public:
  /// The newest menu (always taken over at creation).
  static inline zen::Ref<UIMenu> Instance;
  zen::Ref<zen::GameObject> settingsMoreButton;
  zen::Ref<zen::Text> currentLevel;
  zen::Ref<zen::GameObject> logo;
  /// The shop panel inside the menu.
  zen::Ref<zen::RectTransform> shopRectTransform;
  zen::Ref<zen::GameObject> rateButton;

  static void RegisterMessages(zen::MessageTable& t) {
    t.Add("OnUIDisabling", &UIMenu::OnUIDisabling);
    t.Add("OnExit", &UIMenu::OnExit);
  }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// "Level " and the current level index + 1; the rate button shows until the game is rated.
  void UpdateLevelUI();
  void HideRateButton();
  void ShowRateButton();
  /// Shows the settings group when hidden, hides it when shown.
  void OpenSettingsButton();
  void CloseSettingsButton();
  /// The page contract: answers at once unless the exit animation is to play first.
  void OnUIDisabling(PageCallback isFinished);
  /// End of the exit animation.
  void OnExit();
  void HideHome();
  void ShowHome();
  /// Loads the game scene again.
  void Back();
  void OpenShop();
  void CloseShop();

  zen::Animator* anim() const { return anim_.get(); }

 private:
  zen::Ref<zen::Animator> anim_;
  PageCallback isFinished_;
};
