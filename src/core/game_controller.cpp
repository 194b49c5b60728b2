#include "core/game_controller.h"

#include "core/global_data.h"
#include "core/navigation.h"
#include "core/wait.h"
#include "platform/scene/time.h"
#include "ui/ui.h"

void GameController::Start() { DoReset(); }

void GameController::DoReset() {
  GlobalData::isInPreGame = false;
  GlobalData::isInGamePlay = false;
  GlobalData::isGameOver = false;
}

void GameController::DoPlay() {
  GlobalData::isInPreGame = true;
  // The in-game display's drawing line, its "PreGame" trigger and LoadPreGameUI join here when the
  // display is part of the scene.
  StartCoroutine(StartDraw());
}

zen::Routine GameController::StartDraw() {
  co_await Wait::pointTwo;
  // The tutorial hint, the choice of the troop button, the total ink and the start of drawing
  // follow here once the level, drawing and display controllers are part of the scene; without
  // them there is nothing to prepare.
}

void GameController::DoGameOver() {
  GlobalData::isInGamePlay = false;
  if (UI* ui = UI::Instance.get()) ui->Show(ui->gameOverPrefab.get(), true, false);
}

void GameController::DoPause() {}

void GameController::DoReplay() {
  if (Navigation* n = Navigation::Instance.get()) n->LoadScene(0, true, 0);
}

void GameController::DoRevive() {
  // The "revival_scene" analytics report joins here with the analytics service.
  GlobalData::isReviveTaken = true;
  GlobalData::isInPause = false;
  zen::Time::SetTimeScale(1);
  DoReplay();
}
