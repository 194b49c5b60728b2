/*
 * Loads scenes behind a fading panel and decides what the back button does. `isLoading` guards the
 * whole trip: LoadScene refuses requests while it is set, and EndLoadingScene clears it after the
 * panel has faded out. That closing step starts from EndLoad, or from OnSceneLoaded when
 * `autoHideLoadingPanel` is set.
 */
#include "core/navigation.h"

#include "core/controller.h"
#include "core/game_controller.h"
#include "core/global_data.h"
#include "core/messages.h"
#include "platform/app/application.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"
#include "ui/incentive_pop_up.h"
#include "ui/pop_up.h"
#include "ui/ui.h"
#include "util/actions.h"

void Navigation::Awake() {
  if (!Instance) Instance = this;
  gameObject().world().GetOrAddSubsystem<zen::InputSystem>();
}

void Navigation::Update() {
  // Only the navigation in use answers: a copy brought by a reload is on its way out.
  if (Instance.get() != this) return;
  if (zen::Input::GetBackDown()) Back();
}

void Navigation::LoadNow(int level) { zen::SceneManager::LoadScene(level); }

void Navigation::LoadScene(int level, bool isToAnimate, float delay) {
  if (isLoading) return;
  if (isToAnimate) {
    StartCoroutine(StartLoadingScene(level, delay));
    return;
  }
  isLoading = true;
  LoadNow(level);
}

zen::Routine Navigation::StartLoadingScene(int level, float delay) {
  // Set before the first wait, so a second request during the fade is refused.
  isLoading = true;
  // The panel is made transparent before its canvas appears; otherwise it could show at its old
  // opacity before the fade.
  if (panel) panel->color = panel->color.WithAlpha(0);
  if (canvas) canvas->gameObject().SetActive(true);
  if (panel) co_await Actions::FadeTo(panel.get(), 1, loadingTime);
  if (delay > 0) co_await zen::WaitForSeconds(delay);
  LoadNow(level);
}

void Navigation::EndLoad() { StartCoroutine(EndLoadingScene()); }

zen::Routine Navigation::EndLoadingScene() {
  if (panel) co_await Actions::FadeTo(panel.get(), 0, loadingTime);
  if (canvas) canvas->gameObject().SetActive(false);
  // Cleared last, so no new load can start while the panel is still fading out.
  isLoading = false;
}

void Navigation::OnSceneLoaded() {
  if (autoHideLoadingPanel) StartCoroutine(EndLoadingScene());
}

void Navigation::Back() {
  // The order sets the priority: an open pop-up, the incentive box, the purchase page, a running
  // battle, and only then the exit question. Each case returns, so one press does one thing.
  PopUp* popUp = PopUp::Instance.get();
  if (popUp && popUp->IsOpen()) {
    popUp->Close();
    return;
  }
  IncentivePopUp* incentive = IncentivePopUp::Instance.get();
  if (incentive && incentive->IsOpen()) {
    // Close the box that is shown: the coin offer stands alone, without the notice box.
    const bool coinBox = incentive->coinPopUpBox && incentive->coinPopUpBox->activeSelf();
    incentive->StartCoroutine(incentive->StartToClose([](bool) {}, coinBox));
    return;
  }
  UI* ui = UI::Instance.get();
  // The active page is matched to the purchase prefab by name, not by identity.
  if (ui && ui->currentActivePage && ui->purchasePrefab &&
      ui->currentActivePage->name() == ui->purchasePrefab->name()) {
    LoadScene(0, true, 0);
    return;
  }
  // DoPause is empty, so back has no effect in a battle; the return keeps the exit question from
  // opening there.
  if (GlobalData::isInGamePlay) {
    Controller* hub = Controller::self.get();
    if (hub && hub->gameController) hub->gameController->DoPause();
    return;
  }
  if (popUp)
    popUp->Open(
        "", Messages::are_you_sure_you_want_to_exit, Messages::yes, Messages::no, false,
        [](bool) { zen::Application::Quit(); }, [](bool) {});
}
