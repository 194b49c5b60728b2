/*
 * Drives the main menu: it fills in the level number, toggles its panels and decides when the page
 * may be left. Leaving is either answered at once or split in two, with OnUIDisabling starting the
 * exit animation and OnExit passing on the stored callback afterwards.
 */
#include "ui/ui_menu.h"

#include <string>

#include "core/controller.h"
#include "core/global_data.h"
#include "core/navigation.h"
#include "levels/level_controller.h"
#include "platform/prefs/prefs.h"
#include "services/rate_service.h"
#include "services/sound_manager.h"
#include "ui/ui_sound.h"

void UIMenu::Awake() { Instance = this; }

void UIMenu::OnDestroy() {
  // A newer menu may already have taken Instance over, and clearing it then would lose the live
  // one.
  if (Instance.get() == this) Instance = nullptr;
}

void UIMenu::Start() {
  anim_ = gameObject().GetComponent<zen::Animator>();
  UISound::UpdateSoundIcon(SoundManager::isSound);
  UpdateLevelUI();
}

void UIMenu::UpdateLevelUI() {
  Controller* hub = Controller::self.get();
  LevelController* levels = hub ? hub->levelController.get() : nullptr;
  // Without a level controller the stored index is used; it defaults to 0, which shows as "Level
  // 1".
  int index = levels ? levels->GetCurrentLevelIndex() : zen::Prefs::GetInt(LevelController::LEVEL_KEY, 0);
  // A stored level at the top of the int range still shows its number.
  if (currentLevel) currentLevel->SetText("Level " + std::to_string(static_cast<long long>(index) + 1));
  if (RateService::IsAlreadyRated())
    HideRateButton();
  else
    ShowRateButton();
}

void UIMenu::HideRateButton() {
  if (rateButton) rateButton->SetActive(false);
}

void UIMenu::ShowRateButton() {
  if (rateButton) rateButton->SetActive(true);
}

void UIMenu::OpenSettingsButton() {
  if (settingsMoreButton) settingsMoreButton->SetActive(!settingsMoreButton->activeSelf());
}

void UIMenu::CloseSettingsButton() {
  if (settingsMoreButton) settingsMoreButton->SetActive(false);
}

void UIMenu::OnUIDisabling(PageCallback isFinished) {
  // Kept before the trigger is set, because OnExit has no argument and can only answer through
  // this member.
  if (!GlobalData::isReviveTaken) isFinished_ = isFinished;
  if (GlobalData::isToMove && anim_) {
    anim_->SetTrigger("exit");
    // No answer yet: the page must stay until OnExit reports the end of the animation.
    return;
  }
  if (isFinished) isFinished(true);
}

void UIMenu::OnExit() {
  GlobalData::isInGamePlay = true;
  if (isFinished_) isFinished_(true);
}

void UIMenu::HideHome() {
  if (anim_) anim_->SetTrigger("HideHomeSection");
}

void UIMenu::ShowHome() {
  if (anim_) anim_->SetTrigger("Home");
}

void UIMenu::Back() {
  if (Navigation* n = Navigation::Instance.get()) n->LoadScene(0, true, 0);
}

void UIMenu::OpenShop() {
  if (shopRectTransform) shopRectTransform->gameObject().SetActive(true);
}

void UIMenu::CloseShop() {
  if (shopRectTransform) shopRectTransform->gameObject().SetActive(false);
}
