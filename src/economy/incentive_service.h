// The clocks and flags behind the offers: when the daily free gift was last taken, whether the
// first-time gift is used, when the rating offer was last made, whether the social page was liked.
// Time stamps are local date and time as "year_month_day_hour_minute_second" without leading zeros.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/math.h"

/// One per scene; the store operations are static.
class IncentiveService : public zen::Behaviour {
 public:
  static inline zen::Ref<IncentiveService> Instance;
  static constexpr const char* DAILY_OFFER_TIME = "DAILY_OFFER_TIME";
  static constexpr const char* FIRST_TIME_OFFER = "FIRST_TIME_OFFER";
  static constexpr int MAX_HOURS_TO_SHOW_DAILY_OFFER = 6;
  static constexpr const char* DAILY_RATE_TIME = "DAILY_RATE_TIME";
  static constexpr int MAX_HOURS_TO_SHOW_DAILY_RATE = 24;
  static constexpr const char* IS_LIKED = "incentive_is_liked";

  /// The clock of every stamp (seconds since the epoch); tests replace it. Empty: the system clock.
  static inline std::function<std::time_t()> clock;

  bool isLeft = false;

  void Awake() override;
  void OnDestroy() override;

  /// Stores the current local time under `key`.
  static void SaveCurrentTime(const std::string& key);
  /// The stamp as a local time, or none when it is not six in-range integers joined by "_".
  static std::optional<std::time_t> GetTime(const std::string& timeString);
  /// `t` in the stamp format ("2021_3_7_9_5_0").
  static std::string FormatTime(std::time_t t);
  static std::time_t Now();

  /// The elapsed-time test: a missing, empty or unreadable stamp is replaced by now and answers
  /// false; otherwise true once at least `hours` have passed. A stamp in the future (the clock was
  /// set back) answers false until the clock has passed it by `hours`, and is never moved.
  static bool HasElapsed(const std::string& key, double hours);
  bool IsToShowDailyOffer() const;
  /// Nothing calls it; it keeps the daily offer's interval.
  bool IsToShowRateOffer() const;
  bool IsToShowFirstTimeOffer() const;
  static void SetFlagToFirstTimeOffer();
  static bool IsLiked();
  static void SetLiked();
  /// True when the score is a multiple of 10.
  static bool IsToGiveStar();
  /// Alternates x = -400 and 400, starting with -400.
  zen::Vec3 GetInitPosition();
  void CheckOffer() {}
  void DisableOfferBoxes() {}
  void ShowCoinGetEffect() {}
  bool IsAllDisabled() const { return false; }
};
