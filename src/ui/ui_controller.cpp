/*
 * Reacts to battle events by firing animator triggers and switching hints and buttons. The start
 * event leads straight to the in-game state, while victory goes through a one-second routine
 * before the game-over state. Subscriptions last only while the component is enabled. The ink
 * video button is limited by alreadyShown, which LoadPreGameUI resets for each new round.
 */
#include "ui/ui_controller.h"

#include "battle/battle_controller.h"
#include "core/game_controller.h"
#include "core/messages.h"
#include "ui/pop_up.h"
#include "ui/ui.h"

void UIController::OnEnable() {
  GameController::OnGameStart.Add(this, &UIController::OnGameStart);
  BattleController::OnVictory.Add(this, &UIController::OnVictory);
}

void UIController::OnDisable() {
  GameController::OnGameStart.Remove(this, &UIController::OnGameStart);
  BattleController::OnVictory.Remove(this, &UIController::OnVictory);
}

void UIController::OnGameStart() { ShowInGameUI(); }

void UIController::ShowInGameUI() {
  if (step2tutorial) step2tutorial->SetActive(false);
  if (line) line->SetActive(false);
  if (anim) anim->SetTrigger("InGame");
}

void UIController::OnVictory() { StartCoroutine(IE_Victory()); }

zen::Routine UIController::IE_Victory() {
  // Real seconds: the slow motion of the deciding blow does not hold the game-over screen back.
  co_await zen::WaitForSecondsRealtime(1.f);
  ShowGameOverUI();
}

void UIController::ShowGameOverUI() {
  if (anim) anim->SetTrigger("GameOver");
}

void UIController::LoadPreGameUI() {
  HideVideoInkButton();
  alreadyShown = false;
}

void UIController::SetDeployButtonsHolder(int index) {
  if (!deployButtonsHolderRect) return;
  zen::Vec2 p = deployButtonsHolderRect->anchoredPosition();
  // Index 3 gives 0, index 4 gives -100 and index 7 gives -400: from the fifth button on, each
  // further one shifts the bar 100 units left.
  p.x = index < 4 ? 0.f : 300.f - 100.f * float(index);
  deployButtonsHolderRect->SetAnchoredPosition(p);
}

void UIController::ShowVideoInkButton() {
  if (alreadyShown) return;
  // Hiding the button leaves this flag set, so it cannot come back until LoadPreGameUI runs.
  alreadyShown = true;
  if (inkVideoButton) inkVideoButton->gameObject().SetActive(true);
}

void UIController::HideVideoInkButton() {
  if (inkVideoButton) inkVideoButton->gameObject().SetActive(false);
}

void UIController::OpenPopupUponUnavailableAds(std::function<void(bool)> isClicked) {
  // One callback is stored at a time: a later call replaces the earlier one, and OK runs whichever
  // is stored then.
  isOKClicked = std::move(isClicked);
  PopUp* p = PopUp::Instance.get();
  if (!p) return;
  zen::Ref<UIController> self(this);
  p->Open(
      "Warning!", "No video ads are available!", Messages::ok, "", false,
      [self](bool) {
        if (self && self->isOKClicked) self->isOKClicked(true);
      },
      nullptr);
}

void UIController::HideMenuPage() {
  UI* ui = UI::Instance.get();
  if (!ui || !ui->currentActivePage || !ui->menuPrefab) return;
  if (ui->currentActivePage->name() != ui->menuPrefab->name()) return;
  // Passing false keeps the page object alive; it is only deactivated once it has answered. The
  // handle is copied so that the callback acts on this page even if another has become current.
  ui->HideCurrentPage(false, [page = ui->currentActivePage](bool) {
    if (page) page->SetActive(false);
  });
}
