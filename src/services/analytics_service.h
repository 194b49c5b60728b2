// The single place through which the game reports what the player does: named events with
// parameters on the metrics channel (sent at once, one by one) and bare event names on the social
// network's channel, once that channel has started. The names and keys are the reporting
// vocabulary of the game and must not change.
#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/sdk/metrics_sdk.h"

/// One per scene; the reporting operations are static and need no instance.
class AnalyticsService : public zen::Behaviour {
 public:
  // Metrics events.
  static constexpr const char* TECHNICAL = "technical";
  static constexpr const char* VIDEO_ADS_AVAILABLE = "video_ads_available";
  static constexpr const char* VIDEO_ADS_STARTED = "video_ads_started";
  static constexpr const char* VIDEO_ADS_WATCHED = "video_ads_watch";
  static constexpr const char* LEVEL_START = "level_start";
  static constexpr const char* LEVEL_FINISH = "level_finish";
  static constexpr const char* RATE_US = "rate_us";
  static constexpr const char* SKIN_UNLOCK = "skin_unlock";
  // Social-network events.
  static constexpr const char* GAME_START = "game_start";
  static constexpr const char* REVIVAL_SCENE = "revival_scene";
  static constexpr const char* RATE_CLICKED = "rate_clicked";
  static constexpr const char* SHARE_BUTTON_CLICKED = "share_button_clicked";
  static constexpr const char* LIKE_CLICKED = "facebook_like_clicked";
  static constexpr const char* COIN_VIDEO_TAKEN_FROM_GAMEOVER = "coin_video_taken_from_gameover";
  static constexpr const char* COIN_VIDEO_OFFERED_FROM_PURCHASE_PAGE =
      "coin_video_offered_from_purchase_page";
  static constexpr const char* FREE_GIFT_TAKEN = "free_gift_taken";
  static constexpr const char* CHARACTER_UNLOCKED = "character_unlocked";
  static constexpr const char* PURCHASE_SCENE = "purchase_scene";
  // Declared for events no screen sends.
  static constexpr const char* MENU_SCENE = "menu_scene";
  static constexpr const char* GAME_OVER_SCENE = "game_over_scene";
  static constexpr const char* GAME_PLAY_SCENE = "game_play_scene";
  static constexpr const char* PAUSE_SCENE = "pause_scene";
  static constexpr const char* RATE_OFFERED = "rate_offered";
  static constexpr const char* CHARACTER_UNLOCK_OFFERED = "character_unlock_offered";
  static constexpr const char* FREE_GIFT_OFFERED = "free_gift_offered";
  static constexpr const char* COIN_VIDEO_OFFERED_FROM_GAMEOVER = "coin_video_offered_from_gameover";
  static constexpr const char* COIN_VIDEO_TAKEN_FROM_PURCHASE_PAGE = "coin_video_taken_from_purchase_page";
  static constexpr const char* CHARACTED_PURCHASED = "character_purchased";
  static constexpr const char* OMC_SHOWN = "omc_shown";

  /// Settings key of the number of levels ever started.
  static constexpr const char* LEVEL_COUNT = "level_count";
  /// Step names of the "technical" event.
  static constexpr const char* ATTRIBUTION_LOADING = "attribution_sdk_loading";
  static constexpr const char* AD_SDK_LOADED = "ad_sdk_loaded";

  /// Starts the social network's channel.
  void Awake() override;
  /// Reports the attribution step.
  void Start() override;

  /// A bare event on the social network's channel; dropped until that channel has started.
  static void Report(const std::string& name);
  static void ReportToSocialNetwork(const std::string& name);
  /// A named event with parameters on the metrics channel, sent at once.
  static void ReportToMetrics(const std::string& name, const zen::MetricsParams& params);

  static void Technical(const std::string& stepName);
  static void VideoAdsAvailable(const std::string& adType, const std::string& placement,
                                const std::string& result);
  static void VideoAdsStarted(const std::string& adType, const std::string& placement,
                              const std::string& result);
  static void VideoAdsWatched(const std::string& adType, const std::string& placement,
                              const std::string& result);
  /// Raises the stored level count and reports the start with the new count.
  static void LevelStart(const std::string& levelName, bool levelRandom);
  /// Reports the result; `time` in seconds, the fraction dropped.
  static void LevelFinish(bool win, const std::string& levelName, double time, bool levelRandom);
  static void RateUs(const std::string& reason, int rateResult);
  static void SkinUnlock(const std::string& ID);
  /// Sends nothing.
  static void LevelProgress(int levelIndex) { (void)levelIndex; }
};
