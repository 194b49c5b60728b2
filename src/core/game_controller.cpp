/*
 * Moves a scene through its phases by setting the flags in GlobalData and directing the UI, levels
 * and drawing found through the Controller hub. DoPlay opens the pre-game phase and leaves the
 * rest to StartDraw. DoReplay and DoRevive reload the scene, whose Start then clears the phase
 * flags.
 */
#include "core/game_controller.h"

#include "core/controller.h"
#include "core/global_data.h"
#include "core/navigation.h"
#include "core/wait.h"
#include "levels/deploy_button_view.h"
#include "levels/draw_controller.h"
#include "levels/level_controller.h"
#include "levels/level_view.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "services/analytics_service.h"
#include "ui/ui.h"
#include "ui/ui_controller.h"

void GameController::Start() { DoReset(); }

void GameController::DoReset() {
  GlobalData::isInPreGame = false;
  GlobalData::isInGamePlay = false;
  GlobalData::isGameOver = false;
}

void GameController::DoPlay() {
  GlobalData::isInPreGame = true;
  Controller* hub = Controller::self.get();
  if (UIController* ui = hub ? hub->uiController.get() : nullptr) {
    if (ui->line) ui->line->SetActive(true);
    if (ui->anim) ui->anim->SetTrigger("PreGame");
    ui->LoadPreGameUI();
  }
  StartCoroutine(StartDraw());
}

zen::Routine GameController::StartDraw() {
  co_await Wait::pointTwo;
  // The hub is looked up after the wait, so no raw pointer is held across the suspension.
  Controller* hub = Controller::self.get();
  LevelController* levels = hub ? hub->levelController.get() : nullptr;
  DrawController* draw = hub ? hub->drawController.get() : nullptr;
  UIController* ui = hub ? hub->uiController.get() : nullptr;
  if (!levels || !draw) co_return;
  if (levels->GetCurrentLevelIndex() == 0 && ui && ui->step1tutorial) ui->step1tutorial->SetActive(true);
  // The last unlocked button before the first locked one; the first when all are unlocked.
  int i = levels->GetLastLockedDeployButtonIndex();
  // A result of 3 selects button 2, while 0 stays 0. A negative result is logged as it is and then
  // raised to 0.
  if (i > 0) i -= 1;
  zen::Log::Info("lastUnlockedTroops: " + std::to_string(i));
  if (i < 0) i = 0;
  if (ui) ui->SetDeployButtonsHolder(i);
  // An index past the end gives a null button, which is still passed to Select and StartDrawing;
  // only the per-unit ink is skipped.
  DeployButtonView* button = i < int(levels->buttons.size()) ? levels->buttons[size_t(i)].get() : nullptr;
  levels->Select(button);
  if (LevelView* level = levels->currentLevelView.get()) draw->SetTotalAvailableInk(level->opponentSize);
  draw->StartDrawing(button);
  if (button) draw->currentUnitMaxInk = float(button->maxInk);
}

void GameController::DoGameOver() {
  GlobalData::isInGamePlay = false;
  if (UI* ui = UI::Instance.get()) ui->Show(ui->gameOverPrefab.get(), true, false);
}

void GameController::DoPause() {}

void GameController::DoReplay() {
  // Going through Navigation means a replay asked for during a load is ignored.
  if (Navigation* n = Navigation::Instance.get()) n->LoadScene(0, true, 0);
}

void GameController::DoRevive() {
  AnalyticsService::Report(AnalyticsService::REVIVAL_SCENE);
  // DoReset does not clear this flag, so it still holds in the reloaded scene. It also leaves the
  // pause flag and time scale alone, which is why both are restored here.
  GlobalData::isReviveTaken = true;
  GlobalData::isInPause = false;
  zen::Time::SetTimeScale(1);
  DoReplay();
}
