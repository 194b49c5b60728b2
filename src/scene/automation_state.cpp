#include "scene/automation_state.h"

#include "core/global_data.h"
#include "platform/app/automation.h"
#include "platform/canvas/event_system.h"
#include "services/sound_manager.h"
#include "ui/incentive_pop_up.h"
#include "ui/pop_up.h"
#include "ui/ui.h"

namespace {

nlohmann::json TextOf(const zen::Ref<zen::Text>& t) {
  return t ? nlohmann::json(t->text()) : nlohmann::json();
}

// A button's label, or null while the button is hidden.
nlohmann::json ButtonLabel(const zen::Ref<zen::GameObject>& button, const zen::Ref<zen::Text>& label) {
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
  s["page"] = ui && ui->currentActivePage ? nlohmann::json(ui->currentActivePage->name()) : nlohmann::json();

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
  s["buttons"] = zen::EventSystem::current() ? nlohmann::json(zen::EventSystem::current()->HittableButtons())
                                             : nlohmann::json::array();
  s["sound"] = SoundManager::isSound;
}

void RegisterGameAutomationState() { zen::Automation::RegisterState("game", DescribeGameState); }
