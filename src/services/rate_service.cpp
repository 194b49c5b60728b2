/*
 * Decides when the rating prompt is due, animates it and records the outcome. IsToShowDailyRating
 * answers the question, ShowRatingPopUp restarts the interval and opens the box, and Rate or Close
 * reports the choice and runs the closing animation. The time stamp and the rated flag live in the
 * saved preferences, so both outlast the scene and the app session.
 */
#include "services/rate_service.h"

#include <nlohmann/json.hpp>

#include "economy/incentive_service.h"
#include "levels/level_controller.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "platform/sdk/sdk.h"
#include "services/analytics_service.h"
#include "util/actions.h"

namespace {

constexpr float kStep = 0.2f;
// The dimming behind the box, as the other popups dim.
constexpr float kPanelAlpha = 0.7f;
constexpr zen::Vec3 kOver{1.1f, 1.1f, 0};
constexpr zen::Vec3 kFull{1, 1, 0};

// Returns an empty string on every failure, so callers need only one test. Parsing runs with
// exceptions off: broken JSON yields a discarded value, which is not an object and so takes the
// same path as a missing field.
std::string Link(const char* field) {
  auto text = zen::Resources::LoadText(RateService::LINKS_PATH);
  if (!text) {
    zen::Log::Warning(std::string("rate: ") + RateService::LINKS_PATH + " is missing; no link to open");
    return {};
  }
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object() || !j.contains(field) || !j[field].is_string()) {
    zen::Log::Warning(std::string("rate: ") + RateService::LINKS_PATH + ": field " + field +
                      " must be a string");
    return {};
  }
  std::string url = j[field].get<std::string>();
  if (url.rfind("https://", 0) != 0 || !zen::OpenUrl::IsAllowed(url)) {
    zen::Log::Warning(std::string("rate: ") + RateService::LINKS_PATH + ": field " + field +
                      " is not an https link");
    return {};
  }
  return url;
}

}  // namespace

void RateService::Awake() {
  if (!Instance) Instance = this;
}

void RateService::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

// The ask is counted before the rated check, so asks by players who have rated count too. With the
// default of 3, the level prompt is due while the saved index is exactly 4; otherwise the interval
// decides.
bool RateService::IsToShowDailyRating() {
  ++RATE_SHOW_COUNT;
  if (IsAlreadyRated()) return false;
  if (zen::Prefs::GetInt(LevelController::LEVEL_KEY, 0) == afterNumOFLevelShowRateUs + 1) {
    isLevelRateShowing = true;
    return true;
  }
  // In debug 72 / 3600.0 gives 0.02 hours, which is 72 seconds. The division must stay in floating
  // point, as integer division would give 0.
  double threshold = debug ? MAX_HOURS_TO_SHOW_DAILY_RATE / 3600.0 : MAX_HOURS_TO_SHOW_DAILY_RATE;
  return IncentiveService::HasElapsed(DAILY_RATE_TIME, threshold);
}

// The stamp is saved on opening, so a prompt closed without rating also starts a new interval.
void RateService::ShowRatingPopUp() {
  IncentiveService::SaveCurrentTime(DAILY_RATE_TIME);
  StartCoroutine(Opening());
}

// The box grows from nothing to 1.1 and settles at 1. The settling step is started but not
// awaited, so isOpen turns true as it begins, about 0.2 s after opening.
zen::Routine RateService::Opening() {
  if (popUpBox) popUpBox->SetActive(true);
  if (canvas) canvas->SetActive(true);
  if (panel) {
    panel->color.a = 0;
    StartCoroutine(Actions::FadeTo(panel.get(), kPanelAlpha, kStep));
  }
  if (popUpBox) popUpBox->transform().SetLocalScale(zen::Vec3::Zero());
  co_await Actions::ZoomTo(popUpBox.get(), kOver, kStep);
  StartCoroutine(Actions::ZoomTo(popUpBox.get(), kFull, kStep));
  isOpen = true;
}

// The canvas is switched off only after both zooms have been awaited; doing it sooner would hide
// the shrinking box.
zen::Routine RateService::Closing() {
  if (panel) StartCoroutine(Actions::FadeTo(panel.get(), 0.f, kStep));
  co_await Actions::ZoomTo(popUpBox.get(), kOver, kStep);
  co_await Actions::ZoomTo(popUpBox.get(), zen::Vec3::Zero(), kStep);
  if (canvas) canvas->SetActive(false);
  isOpen = false;
}

// The flag is saved on the button press, whatever becomes of the link, and from then on the prompt
// is never due.
void RateService::Rate() {
  AnalyticsService::RateUs(Reason(), 5);
  SetFlagToRate();
  StartCoroutine(Closing());
  RateAction();
}

void RateService::Close() {
  AnalyticsService::RateUs(Reason(), 0);
  StartCoroutine(Closing());
}

bool RateService::IsAlreadyRated() { return zen::Prefs::GetInt(ALREADY_RATED, 0) != 0; }

void RateService::SetFlagToRate() { zen::Prefs::SetInt(ALREADY_RATED, 1); }

void RateService::RateAction() {
  std::string url = GetURL();
  if (!url.empty() && !zen::Sdk::openUrl().Open(url))
    zen::Log::Warning("rate: the store page could not be opened");
}

std::string RateService::GetURL() { return Link("storePage"); }

std::string RateService::GetSocialURL() { return Link("socialPage"); }
