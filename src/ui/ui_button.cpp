#include "ui/ui_button.h"

#include "core/controller.h"
#include "core/game_controller.h"
#include "core/global_data.h"
#include "core/navigation.h"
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
