/*
 * Turns game moments into events on two independent channels. The level, video, rating, skin and
 * technical reports build their parameters here and pass through ReportToMetrics, while bare names
 * go through ReportToSocialNetwork, which needs the channel that Awake starts. The level reports
 * also share the stored level count: LevelStart raises it and LevelFinish reads it back, so a
 * start must come before its finish for the two to carry the same number.
 */
#include "services/analytics_service.h"

#include <cmath>

#include "levels/level_controller.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/sdk/network.h"
#include "platform/sdk/sdk.h"

namespace {

// Shared by the three video events so that they carry the same keys. The connection value is read
// at the moment of the report, not when the video was requested.
zen::MetricsParams VideoParams(const std::string& adType, const std::string& placement,
                               const std::string& result) {
  return {{"ad_type", adType},
          {"placement", placement},
          {"result", result},
          {"connection", zen::IsNetworkReachable()}};
}

void LogVideo(const char* event, const std::string& adType, const std::string& placement,
              const std::string& result) {
  zen::Log::Info(std::string("analytics_service: ") + event + " " + adType + " " + placement + " " + result);
}

// The saved level index, or 0 when nothing has been saved yet.
int64_t CurrentLevelIndex() { return zen::Prefs::GetInt(LevelController::LEVEL_KEY, 0); }

}  // namespace

// When the SDK is already running, for instance after a scene change, only the activation is
// repeated and GAME_START is not sent again. The start callback captures nothing, so it does not
// depend on this component still being alive when it runs.
void AnalyticsService::Awake() {
  zen::SocialAnalyticsSdk& sdk = zen::Sdk::socialAnalytics();
  if (sdk.isInitialized()) {
    sdk.ActivateApp();
    return;
  }
  sdk.Initialize(
      [] {
        zen::SocialAnalyticsSdk& s = zen::Sdk::socialAnalytics();
        // The callback checks the state itself because it can also run after an unsuccessful
        // start; only a running channel gets the activation and then the event.
        if (s.isInitialized()) {
          s.ActivateApp();
          ReportToSocialNetwork(GAME_START);
        } else {
          zen::Log::Warning("analytics_service: the social network's channel failed to start");
        }
      },
      [](bool) {});
}

void AnalyticsService::Start() { Technical(ATTRIBUTION_LOADING); }

void AnalyticsService::Report(const std::string& name) { ReportToSocialNetwork(name); }

void AnalyticsService::ReportToSocialNetwork(const std::string& name) {
  zen::SocialAnalyticsSdk& sdk = zen::Sdk::socialAnalytics();
  if (sdk.isInitialized()) sdk.LogAppEvent(name);
}

void AnalyticsService::ReportToMetrics(const std::string& name, const zen::MetricsParams& params) {
  zen::MetricsSdk& sdk = zen::Sdk::metrics();
  sdk.LogEvent(name, params);
  // Flushing after each event keeps it from waiting in a queue for later ones.
  sdk.Flush();
}

void AnalyticsService::Technical(const std::string& stepName) {
  ReportToMetrics(TECHNICAL, {{"step_name", stepName}});
}

void AnalyticsService::VideoAdsAvailable(const std::string& adType, const std::string& placement,
                                         const std::string& result) {
  LogVideo(VIDEO_ADS_AVAILABLE, adType, placement, result);
  ReportToMetrics(VIDEO_ADS_AVAILABLE, VideoParams(adType, placement, result));
}

void AnalyticsService::VideoAdsStarted(const std::string& adType, const std::string& placement,
                                       const std::string& result) {
  LogVideo(VIDEO_ADS_STARTED, adType, placement, result);
  ReportToMetrics(VIDEO_ADS_STARTED, VideoParams(adType, placement, result));
}

void AnalyticsService::VideoAdsWatched(const std::string& adType, const std::string& placement,
                                       const std::string& result) {
  LogVideo(VIDEO_ADS_WATCHED, adType, placement, result);
  ReportToMetrics(VIDEO_ADS_WATCHED, VideoParams(adType, placement, result));
}

// The first start ever reads 0 and stores 1. The new count is saved before the report, so
// LevelFinish finds it even if the app is restarted in between.
void AnalyticsService::LevelStart(const std::string& levelName, bool levelRandom) {
  int count = zen::Prefs::GetInt(LEVEL_COUNT, 0) + 1;
  zen::Prefs::SetInt(LEVEL_COUNT, count);
  zen::Log::Info("analytics_service: LevelStart: levelName: " + levelName +
                 " level_random: " + (levelRandom ? "True" : "False") + " count " + std::to_string(count));
  ReportToMetrics(LEVEL_START, {{"level_number", CurrentLevelIndex()},
                                {"level_name", levelName},
                                {"level_random", levelRandom},
                                {"level_count", int64_t(count)}});
}

void AnalyticsService::LevelFinish(bool win, const std::string& levelName, double time, bool levelRandom) {
  int count = zen::Prefs::GetInt(LEVEL_COUNT, 0);
  // Whole seconds, the fraction dropped; a clock that went backwards reports 0.
  int64_t seconds = std::isfinite(time) && time > 0 ? int64_t(time) : 0;
  ReportToMetrics(LEVEL_FINISH, {{"level_number", CurrentLevelIndex()},
                                 {"result", std::string(win ? "win" : "lose")},
                                 {"level_name", levelName},
                                 {"time", seconds},
                                 {"level_random", levelRandom},
                                 {"level_count", int64_t(count)}});
  zen::Log::Info("analytics_service: LevelFinish: levelName: " + levelName +
                 " result: " + (win ? "win" : "lose") + " time: " + std::to_string(seconds) +
                 " level_random: " + (levelRandom ? "True" : "False") + " count " + std::to_string(count));
}

// RateService passes 5 when the player agrees to rate and 0 when the prompt is closed.
void AnalyticsService::RateUs(const std::string& reason, int rateResult) {
  zen::Log::Info("analytics_service: rate_us");
  ReportToMetrics(RATE_US, {{"show_reason", reason}, {"rate_result", int64_t(rateResult)}});
}

// The unlock type is fixed to "soft"; the caller chooses only the skin name.
void AnalyticsService::SkinUnlock(const std::string& ID) {
  zen::Log::Info("analytics_service: skin_unlock " + ID);
  ReportToMetrics(SKIN_UNLOCK, {{"skin_name", ID}, {"unlock_type", std::string("soft")}});
}
