#include "ui/ui_button.h"

#include "core/controller.h"
#include "core/game_controller.h"
#include "core/global_data.h"
#include "core/navigation.h"
#include "levels/deploy_button_view.h"
#include "levels/draw_controller.h"
#include "levels/level_controller.h"
#include "levels/player_controller.h"
#include "platform/scene/log.h"
#include "services/sound_manager.h"

namespace {
GameController* Flow() {
  Controller* hub = Controller::self.get();
  return hub ? hub->gameController.get() : nullptr;
}

bool HasOwnUnits() { return UIButton::hasOwnUnits && UIButton::hasOwnUnits(); }
}  // namespace

void UIButton::Play() {
  if (GlobalData::isInGamePlay || GlobalData::isGameOver) return;
  if (SoundManager* m = SoundManager::Instance.get()) {
    m->PlaySound(m->button.get());
    m->HapticLight();
  }
  if (GameController* g = Flow()) g->DoPlay();
}

void UIButton::Go() {
  if (!HasOwnUnits()) return;
  GlobalData::isInGamePlay = true;
  GlobalData::isInPreGame = false;
  GameController::OnGameStart.Invoke();
}

void UIButton::Draw(DeployButtonView* deployButtonView) {
  Controller* hub = Controller::self.get();
  LevelController* levels = hub ? hub->levelController.get() : nullptr;
  if (!deployButtonView || !levels) return;
  if (levels->IsLocked(*deployButtonView)) {
    if (deployButtonView->index < 8)
      zen::Log::Info("NOT UNLOCKED YET!");
    else if (openShop)
      openShop();
    return;
  }
  if (deployButtonView->currentInk <= 0) return;
  levels->Select(deployButtonView);
  if (DrawController* draw = hub->drawController.get()) draw->StartDrawing(deployButtonView);
}

void UIButton::Undo() {
  Controller* hub = Controller::self.get();
  if (PlayerController* p = hub ? hub->playerController.get() : nullptr) p->Undo();
}

void UIButton::ClearPlayer() {
  Controller* hub = Controller::self.get();
  if (PlayerController* p = hub ? hub->playerController.get() : nullptr) p->Clear();
}

void UIButton::Replay() {
  if (GameController* g = Flow()) g->DoReplay();
}

void UIButton::Revive() {
  if (GameController* g = Flow()) g->DoRevive();
}

void UIButton::Home() {
  if (GameController* g = Flow()) g->DoReset();
  if (Navigation* n = Navigation::Instance.get()) n->LoadScene(0, true, 0);
}

void UIButton::NextLevel() { Home(); }

void UIButton::Back() {
  if (Navigation* n = Navigation::Instance.get()) n->Back();
}
