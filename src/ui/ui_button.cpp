/*
 * Translates button presses into calls on the controllers, services and pages that do the work.
 * Targets are looked up afresh at each press through Controller::self or an Instance handle, and a
 * missing one mostly turns the press into a no-op. The rewarded operations share a pattern: most
 * check availability and report it, then request the video, and the reward is given in the
 * callback only when it receives true. The small helpers at the top hold the lookups and notices
 * that several operations share.
 */
#include "ui/ui_button.h"

#include "core/constant.h"
#include "core/controller.h"
#include "core/game_controller.h"
#include "core/global_data.h"
#include "core/messages.h"
#include "core/navigation.h"
#include "economy/incentive_service.h"
#include "economy/store_manager.h"
#include "levels/deploy_button_view.h"
#include "levels/draw_controller.h"
#include "levels/level_controller.h"
#include "levels/player_controller.h"
#include "platform/scene/log.h"
#include "platform/sdk/sdk.h"
#include "services/ad_service.h"
#include "services/analytics_service.h"
#include "services/rate_service.h"
#include "services/social_service.h"
#include "services/sound_manager.h"
#include "ui/incentive_pop_up.h"
#include "ui/pop_up.h"
#include "ui/ui.h"
#include "ui/ui_controller.h"
#include "ui/ui_game_over.h"
#include "ui/ui_menu.h"
#include "ui/ui_sound.h"

namespace {
// Null when there is no hub or it has no game controller; callers must test the result.
GameController* Flow() {
  Controller* hub = Controller::self.get();
  return hub ? hub->gameController.get() : nullptr;
}

// The hook is tested before the call because calling an empty std::function throws. No hook
// therefore counts as no units.
bool HasOwnUnits() { return UIButton::hasOwnUnits && UIButton::hasOwnUnits(); }

void ButtonSound() {
  if (SoundManager* m = SoundManager::Instance.get()) m->PlaySound(m->button.get());
}

void Coins(int n) { StoreManager::GiveProduct(StoreManager::DEFAULT_VIRTUAL_CURENCY, n); }

void Notice(const std::string& text) {
  if (IncentivePopUp* p = IncentivePopUp::Instance.get()) p->Open("", text, Messages::ok, false, nullptr);
}

UIController* Display() {
  Controller* hub = Controller::self.get();
  return hub ? hub->uiController.get() : nullptr;
}

// The callback is dropped without being called when there is no display controller, so callers
// cannot rely on it for anything essential.
void NoVideoWarning(std::function<void(bool)> onOk) {
  if (UIController* ui = Display()) ui->OpenPopupUponUnavailableAds(std::move(onOk));
}

constexpr const char* kRewarded = "rewarded";
constexpr const char* kSuccess = "success";
constexpr const char* kNotAvailable = "not_available";
}  // namespace

void UIButton::Play() {
  // Guards against a second start: a press during a battle or on the game-over screen does
  // nothing, not even the sound.
  if (GlobalData::isInGamePlay || GlobalData::isGameOver) return;
  if (SoundManager* m = SoundManager::Instance.get()) {
    m->PlaySound(m->button.get());
    m->HapticLight();
  }
  if (GameController* g = Flow()) g->DoPlay();
}

void UIButton::Go() {
  if (!HasOwnUnits()) return;
  // The phase flags change before the event is raised, so listeners of OnGameStart already see the
  // battle phase.
  GlobalData::isInGamePlay = true;
  GlobalData::isInPreGame = false;
  GameController::OnGameStart.Invoke();
}

// Lock state is tested before ink, so a locked button never reaches selection. For example, a
// locked button with index 3 only logs, one with index 8 opens the shop if that hook is installed,
// and an unlocked one with no ink is ignored silently.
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
  // The hub needs no test here: levels could not be non-null without it.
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

void UIButton::GiveCoin() {
  Coins(50);
  Notice("50 COINS!");
}

// Does not check whether a gift is due; whoever shows the button has to decide that. Saving the
// current time restarts the daily offer's clock.
void UIButton::FreeGift() {
  AnalyticsService::Report(AnalyticsService::FREE_GIFT_TAKEN);
  Coins(25);
  Notice("25 COINS!");
  IncentiveService::SaveCurrentTime(IncentiveService::DAILY_OFFER_TIME);
  IncentiveService::SetFlagToFirstTimeOffer();
}

void UIButton::GiveTestCurrency() { Coins(1000); }

void UIButton::UnlockItem(bool) { AnalyticsService::Report(AnalyticsService::CHARACTER_UNLOCKED); }

void UIButton::WatchAd() {
  ButtonSound();
  // The coins are paid inside the callback, while the report below is made whether or not the
  // video ends in a reward. Which event is reported depends on whether a game-over screen exists
  // at the press.
  AdService::ShowVideoAd([](bool rewarded) {
    if (!rewarded) return;
    Coins(50);
    Notice("50 COINS!");
  });
  AnalyticsService::Report(UIGameOver::Instance ? AnalyticsService::COIN_VIDEO_TAKEN_FROM_GAMEOVER
                                                : AnalyticsService::COIN_VIDEO_OFFERED_FROM_PURCHASE_PAGE);
}

// The reward is passed on as Next(true), so what it does depends on the step the game-over screen
// has reached when the video ends. If that screen is gone by then, the reward has no effect.
void UIButton::WatchToEarnTripleCoin() {
  constexpr const char* placement = "get_bonus_coin";
  if (!AdService::IsVideoAvailable()) {
    AnalyticsService::VideoAdsAvailable(kRewarded, placement, kNotAvailable);
    NoVideoWarning([](bool) { zen::Log::Info("UIButton: no video for the triple coins"); });
    return;
  }
  AnalyticsService::VideoAdsAvailable(kRewarded, placement, kSuccess);
  AdService::ShowVideoAd([](bool rewarded) {
    if (!rewarded) return;
    if (UIGameOver* g = UIGameOver::Instance.get()) g->Next(true);
  });
}

void UIButton::WatchToSkipLevel() {
  constexpr const char* placement = "skip_level";
  if (!AdService::IsVideoAvailable()) {
    AnalyticsService::VideoAdsAvailable(kRewarded, placement, kNotAvailable);
    NoVideoWarning([](bool) { zen::Log::Info("UIButton: no video to skip the level"); });
    return;
  }
  AnalyticsService::VideoAdsAvailable(kRewarded, placement, kSuccess);
  AdService::ShowVideoAd([](bool rewarded) {
    // Without a reward nothing is touched and the player stays on the screen. With one, progress
    // and the unlock check come before the scene load, since the load replaces the objects they
    // work on.
    if (!rewarded) return;
    if (UIGameOver* g = UIGameOver::Instance.get()) g->IncreaseProgress();
    Controller* hub = Controller::self.get();
    if (LevelController* l = hub ? hub->levelController.get() : nullptr) l->CheckUnlockLevel(true);
    if (Navigation* n = Navigation::Instance.get()) n->LoadScene(0, true, 0.5f);
  });
}

// Unlike the other checked offers, this one shows no warning when no video is available; it only
// reports the fact.
void UIButton::Skip() {
  constexpr const char* placement = "skip_level";
  if (!AdService::IsVideoAvailable()) {
    AnalyticsService::VideoAdsAvailable(kRewarded, placement, kNotAvailable);
    return;
  }
  AnalyticsService::VideoAdsAvailable(kRewarded, placement, kSuccess);
  AdService::ShowVideoAd([](bool rewarded) {
    if (!rewarded) return;
    if (GameController* g = Flow()) g->DoRevive();
  });
}

void UIButton::OpenWatchToAddThreeInkPopup() {
  constexpr const char* placement = "get_bonus_ink";
  if (!AdService::IsVideoAvailable()) {
    // Unavailability is reported only when the player presses OK on the warning, not when the
    // warning opens.
    NoVideoWarning([](bool) { AnalyticsService::VideoAdsAvailable(kRewarded, placement, kNotAvailable); });
    return;
  }
  PopUp* p = PopUp::Instance.get();
  if (!p) return;
  p->Open(
      "Out of Ink!", "Add 3 more units by watching a video ad!", "Yes", "No", true,
      [](bool) {
        // Runs on Yes. The offer's button is hidden first, then the draw controller takes over the
        // video and the ink, so this operation grants nothing itself.
        if (UIController* ui = Display()) ui->HideVideoInkButton();
        AnalyticsService::VideoAdsAvailable(kRewarded, placement, kSuccess);
        Controller* hub = Controller::self.get();
        if (DrawController* draw = hub ? hub->drawController.get() : nullptr) draw->WatchToAddThreeInk();
      },
      nullptr);
}

void UIButton::PurchasePopUp() {
  if (IncentivePopUp* p = IncentivePopUp::Instance.get()) p->OpenCoinPopUp();
}

void UIButton::More() { ButtonSound(); }
void UIButton::Rank() { ButtonSound(); }
void UIButton::OpenFreeGiftPanel() { ButtonSound(); }
void UIButton::OpenCharacterGiftPanel() { ButtonSound(); }
void UIButton::PlayButtonSound() { ButtonSound(); }

void UIButton::DeactiveButton(zen::GameObject* g) {
  if (g) g->SetActive(false);
}

void UIButton::DisableButton(zen::GameObject* b) {
  if (b) b->SetActive(false);
}

void UIButton::Settings() {
  if (UIMenu* m = UIMenu::Instance.get()) m->OpenSettingsButton();
  ButtonSound();
}

void UIButton::CloseSettingsButton() {
  if (UIMenu* m = UIMenu::Instance.get()) m->CloseSettingsButton();
}

void UIButton::ShowHome() {
  if (UIMenu* m = UIMenu::Instance.get()) m->ShowHome();
}

void UIButton::ToggleSound() {
  SoundManager* s = SoundManager::Instance.get();
  if (!s) return;
  // The callback may run after this method returns, so it holds a Ref and tests it instead of
  // keeping the raw pointer.
  zen::Ref<SoundManager> ref(s);
  s->ToggleSound([ref](bool on) {
    // The click is requested after the switch, so it follows the new setting. The icon is updated
    // even if the manager is gone.
    if (ref) ref->PlaySound(ref->button.get());
    UISound::UpdateSoundIcon(on);
  });
}

void UIButton::OpenShop() {
  ButtonSound();
  if (UIMenu* m = UIMenu::Instance.get()) m->OpenShop();
}

void UIButton::CloseShop() {
  ButtonSound();
  if (UIMenu* m = UIMenu::Instance.get()) m->CloseShop();
}

void UIButton::Purchase() {
  GlobalData::isInPurchasePage = true;
  if (UI* ui = UI::Instance.get()) ui->Show(ui->purchasePrefab.get(), true, true);
}

void UIButton::Achievements() {
  ButtonSound();
  SocialService::ShowAchievement();
}

void UIButton::Leaderboard() {
  ButtonSound();
  SocialService::ShowLeaderBoard();
}

void UIButton::Share() {
  AnalyticsService::Report(AnalyticsService::SHARE_BUTTON_CLICKED);
  ButtonSound();
  if (SocialService* s = SocialService::Instance.get()) s->Share(true);
}

void UIButton::Rate() {
  AnalyticsService::Report(AnalyticsService::RATE_CLICKED);
  ButtonSound();
  // The rating is remembered before the page is opened, so it counts as soon as the button is
  // pressed, whatever the player does there. An empty address skips the opening but keeps the flag
  // and the hidden button.
  RateService::SetFlagToRate();
  if (UIMenu* m = UIMenu::Instance.get()) m->HideRateButton();
  std::string url = RateService::GetURL();
  if (!url.empty()) zen::Sdk::openUrl().Open(url);
}

void UIButton::Like() {
  AnalyticsService::Report(AnalyticsService::LIKE_CLICKED);
  ButtonSound();
  zen::Sdk::openUrl().Open(CONSTANT::SOCIAL_PAGE_LINK);
}
