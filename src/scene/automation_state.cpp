/*
 * Builds a JSON snapshot of the running game for the platform's automation layer.
 * DescribeGameState walks the global flags, the UI singletons, the ad, rating and social services
 * and the event log, and writes one key per area into the object it is given. Each singleton is
 * tested before use, so a screen that does not exist yields null, false or a left-out key and the
 * rest is still reported.
 */
#include "scene/automation_state.h"

#include "core/global_data.h"
#include "platform/app/automation.h"
#include "platform/canvas/event_system.h"
#include "platform/prefs/event_log.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/sdk.h"
#include "scene/house_video.h"
#include "services/ad_service.h"
#include "services/rate_service.h"
#include "services/social_service.h"
#include "services/sound_manager.h"
#include "ui/incentive_pop_up.h"
#include "ui/pop_up.h"
#include "ui/social_panel.h"
#include "ui/ui.h"
#include "ui/ui_game_over.h"
#include "ui/ui_menu.h"

namespace {

// The newest recorded analytics events the state shows.
constexpr int kRecordedEvents = 20;

// A missing text object gives null, while an existing but empty one gives "", so a reader can tell
// the two apart.
nlohmann::json TextOf(const zen::Ref<zen::Text>& t) {
  return t ? nlohmann::json(t->text()) : nlohmann::json();
}

// A button's label, or null while the button is hidden.
nlohmann::json ButtonLabel(const zen::Ref<zen::GameObject>& button, const zen::Ref<zen::Text>& label) {
  // This reads the button's own active flag, not activeInHierarchy, so a label can be reported
  // while the popup around it is closed; read it together with "open".
  if (!button || !button->activeSelf()) return nullptr;
  return TextOf(label);
}

}  // namespace

void DescribeGameState(nlohmann::json& s) {
  s["flags"] = {
      {"isInPreGame", GlobalData::isInPreGame},     {"isInGamePlay", GlobalData::isInGamePlay},
      {"isGameOver", GlobalData::isGameOver},       {"isInPause", GlobalData::isInPause},
      {"isReviveTaken", GlobalData::isReviveTaken}, {"isInPurchasePage", GlobalData::isInPurchasePage},
      {"isToMove", GlobalData::isToMove},
  };
  UI* ui = UI::Instance.get();
  // Null stands for both no UI and no active page. Both arms are wrapped in json because the
  // conditional needs one common type.
  s["page"] = ui && ui->currentActivePage ? nlohmann::json(ui->currentActivePage->name()) : nlohmann::json();

  // Starts as an empty object, so having no popups gives {} and not null. A missing key means the
  // popup does not exist; "open": false means it exists but is closed.
  nlohmann::json popups = nlohmann::json::object();
  if (PopUp* p = PopUp::Instance.get()) {
    bool revive = p->revivePopUp && p->revivePopUp->activeSelf();
    popups["PopUp"] = {{"open", p->isOpen},
                       {"revive", revive},
                       {"title", TextOf(p->titleTextValue)},
                       {"details", TextOf(p->detailsTextValue)},
                       {"submit", ButtonLabel(p->submit, p->submitTextValue)},
                       {"cancel", ButtonLabel(p->cancel, p->cancelTextValue)}};
  }
  if (IncentivePopUp* p = IncentivePopUp::Instance.get()) {
    bool coin = p->coinPopUpBox && p->coinPopUpBox->activeSelf();
    popups["IncentivePopUp"] = {{"open", p->isOpen},
                                {"coinOffer", coin},
                                {"title", TextOf(p->titleText)},
                                {"details", TextOf(p->detailsText)},
                                {"button", TextOf(p->buttonTextValue)},
                                {"watchAd", p->watchAd && p->watchAd->activeSelf()}};
  }
  s["popups"] = popups;
  // Without an event system the list is [] rather than null, so readers can loop over it
  // unconditionally.
  s["buttons"] = zen::EventSystem::current() ? nlohmann::json(zen::EventSystem::current()->HittableButtons())
                                             : nlohmann::json::array();
  s["sound"] = SoundManager::isSound;

  // Stays null until a UIGameOver exists; after that "shown" tells whether it is visible in the
  // hierarchy.
  nlohmann::json over = nullptr;
  if (UIGameOver* g = UIGameOver::Instance.get()) {
    bool won = g->win && g->win->activeSelf();
    over = {{"shown", g->gameObject().activeInHierarchy()},
            {"panel", won ? "win" : (g->fail && g->fail->activeSelf() ? "fail" : "none")},
            {"step", g->step},
            {"stars", g->star},
            {"score", TextOf(g->score)},
            {"coinsPaid", g->coinsPaid()},
            {"paying", g->isToWaitForReward},
            {"counting", g->isCounting()},
            {"unlockable", g->unlockableUnits}};
  }
  s["gameOver"] = over;
  // Read from the stored settings and not from the screen, so it is present even when "gameOver"
  // is null; an unset value reads as 0.
  s["progress"] = zen::Prefs::GetFloat(UIGameOver::PROGRESS, 0.f);

  nlohmann::json ads = {{"available", AdService::IsVideoAvailable()}};
  // The pointer form of dynamic_cast gives null for any other ads implementation, so mode,
  // playing, loads and failedLoads appear only with the desktop one.
  if (auto* d = dynamic_cast<zen::DesktopAdsSdk*>(&zen::Sdk::ads())) {
    ads["mode"] = zen::DesktopAdsSdk::ToString(zen::DesktopAdsSdk::CurrentMode());
    ads["playing"] = d->isPlaying();
    ads["loads"] = d->loadCount();
    ads["failedLoads"] = d->failedLoadCount();
  }
  // Present only while a HouseVideo is current, so test for the key before reading it.
  if (HouseVideo* v = HouseVideo::Current.get()) ads["secondsLeft"] = v->secondsLeft();
  s["ads"] = ads;

  nlohmann::json recorded = nlohmann::json::array();
  for (const zen::LoggedEvent& e : zen::EventLog::Last(kRecordedEvents)) {
    // The false turns exceptions off: malformed params give a discarded value instead of a throw
    // that would abort the whole snapshot.
    nlohmann::json params = nlohmann::json::parse(e.params, nullptr, false);
    recorded.push_back({{"channel", e.channel}, {"name", e.name}, {"params", params}});
  }
  s["analyticsRecorded"] = recorded;

  nlohmann::json menu = nullptr;
  if (UIMenu* m = UIMenu::Instance.get()) {
    menu = {{"shown", m->gameObject().activeInHierarchy()},
            {"level", TextOf(m->currentLevel)},
            {"settingsOpen", m->settingsMoreButton && m->settingsMoreButton->activeSelf()},
            {"rateButton", m->rateButton && m->rateButton->activeSelf()},
            {"shopPanel", m->shopRectTransform && m->shopRectTransform->gameObject().activeSelf()}};
  }
  s["menu"] = menu;
  RateService* rate = RateService::Instance.get();
  // With no RateService instance "open" is false, but "rated" is a static query and is answered
  // anyway.
  s["ratePrompt"] = {{"open", rate && rate->isOpen}, {"rated", RateService::IsAlreadyRated()}};
  SocialPanel* panel = SocialPanel::Instance.get();
  s["socialPanel"] = {
      {"open", panel && panel->isOpen()},
      {"view", panel && panel->view() == SocialPanel::View::Achievements ? "achievements" : "leaderboard"}};
  s["lastShared"] = SocialService::lastSharedPath;
}

// Only the function is handed over; no game state is read at this point, so the singletons need
// not exist yet.
void RegisterGameAutomationState() { zen::Automation::RegisterState("game", DescribeGameState); }
