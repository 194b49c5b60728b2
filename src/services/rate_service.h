// The rate-the-game prompt: asked each time the game-over screen opens whether it is due (after a
// given level, or once the time-based interval has passed), it opens the game's store page when
// the player rates, and never returns once the game is rated.
#pragma once

#include <string>

#include "platform/canvas/image.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

/// One per scene.
class RateService : public zen::Behaviour {
 public:
  static inline zen::Ref<RateService> Instance;
  /// Times the prompt was asked for since the app started.
  static inline int RATE_SHOW_COUNT = 0;
  static constexpr const char* DAILY_RATE_TIME = "DAILY_RATE_TIME";
  static constexpr const char* ALREADY_RATED = "ALREADY_RATED";
  /// Hours between two time-based prompts (three days).
  static constexpr int MAX_HOURS_TO_SHOW_DAILY_RATE = 72;
  /// Where the store and social links are configured.
  static constexpr const char* LINKS_PATH = "data/links.json";

  zen::Ref<zen::GameObject> canvas;
  zen::Ref<zen::Image> panel;
  zen::Ref<zen::GameObject> popUpBox;
  /// Measures the interval in seconds instead of hours.
  bool debug = false;
  bool isOpen = false;
  /// The level index after which the level-based prompt comes.
  int afterNumOFLevelShowRateUs = 3;
  /// The level-based prompt has been chosen (for the analytics reason).
  bool isLevelRateShowing = false;

  void Awake() override;
  void OnDestroy() override;

  /// Whether the prompt is due; counts the ask.
  bool IsToShowDailyRating();
  /// Stamps the time and opens the prompt.
  void ShowRatingPopUp();
  /// The prompt's rate button: reports 5, remembers the rating, closes, opens the store page.
  void Rate();
  /// The prompt's close button: reports 0 and closes.
  void Close();
  static bool IsAlreadyRated();
  static void SetFlagToRate();
  /// Opens the store page through the platform's link opener.
  static void RateAction();
  /// The store page from the links file; empty (after a log line) when it is missing or not https.
  static std::string GetURL();
  /// The social page from the links file, under the same rules.
  static std::string GetSocialURL();
  static void RequestReview() {}

 private:
  zen::Routine Opening();
  zen::Routine Closing();
  std::string Reason() const { return isLevelRateShowing ? "4th level finished" : "daily rate"; }
};
