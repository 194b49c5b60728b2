// The reporting vocabulary exactly as sent, the stored level count, the whole seconds of a level,
// the social channel's silence before it starts, and the record that survives the game being
// killed right after an event.
#include "services/analytics_service.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "levels/level_controller.h"
#include "platform/prefs/event_log.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/sdk.h"

namespace {

// The store in memory starts empty, so the level count begins at 0, and the reset services hold no
// events from earlier tests.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zen::Prefs::OpenInMemory();
    zen::Sdk::ResetToDesktop();
  }
  zen::DesktopMetricsSdk& Metrics() { return dynamic_cast<zen::DesktopMetricsSdk&>(zen::Sdk::metrics()); }
  std::vector<std::string> Keys(const zen::MetricsEvent& e) {
    std::vector<std::string> k;
    for (auto& p : e.params) k.push_back(p.key);
    return k;
  }
};

TEST_F(AnalyticsTest, EveryMetricsEventHasItsNameAndKeysInOrder) {
  using K = std::vector<std::string>;
  // The three video events share these keys, in this order.
  const K video = {"ad_type", "placement", "result", "connection"};
  struct Case {
    // The call is wrapped in a function so that it runs inside the loop, after the recorder has
    // been cleared.
    std::function<void()> send;
    const char* name;
    K keys;
  } cases[] = {
      {[] { AnalyticsService::Technical("s"); }, "technical", {"step_name"}},
      {[] { AnalyticsService::VideoAdsAvailable("rewarded", "skip_level", "success"); },
       "video_ads_available", video},
      {[] { AnalyticsService::VideoAdsStarted("rewarded", "skip_level", "success"); }, "video_ads_started",
       video},
      {[] { AnalyticsService::VideoAdsWatched("rewarded", "skip_level", "success"); }, "video_ads_watch",
       video},
      {[] { AnalyticsService::LevelStart("3", false); },
       "level_start",
       {"level_number", "level_name", "level_random", "level_count"}},
      {[] { AnalyticsService::LevelFinish(true, "3", 1.0, false); },
       "level_finish",
       {"level_number", "result", "level_name", "time", "level_random", "level_count"}},
      {[] { AnalyticsService::RateUs("daily rate", 0); }, "rate_us", {"show_reason", "rate_result"}},
      {[] { AnalyticsService::SkinUnlock("item_3"); }, "skin_unlock", {"skin_name", "unlock_type"}},
  };
  for (const Case& c : cases) {
    // Clearing before each call lets the single event and the single flush be credited to that
    // call alone.
    Metrics().Clear();
    c.send();
    ASSERT_EQ(Metrics().events().size(), 1u) << c.name;
    EXPECT_EQ(Metrics().events()[0].name, c.name);
    EXPECT_EQ(Keys(Metrics().events()[0]), c.keys) << c.name;
    EXPECT_EQ(Metrics().flushCount(), 1) << c.name << " is sent at once";
  }
  // Level progress is not reported: the one event still there is the skin unlock from the last
  // case.
  AnalyticsService::LevelProgress(3);
  EXPECT_EQ(Metrics().events().size(), 1u);
}

TEST_F(AnalyticsTest, TheSocialVocabularyIsExact) {
  // The texts are written out again on purpose, since they are what the receiver sees and must
  // stay stable when a constant changes. The constant's own spelling does not count:
  // CHARACTED_PURCHASED sends "character_purchased".
  const std::pair<const char*, const char*> names[] = {
      {AnalyticsService::GAME_START, "game_start"},
      {AnalyticsService::REVIVAL_SCENE, "revival_scene"},
      {AnalyticsService::RATE_CLICKED, "rate_clicked"},
      {AnalyticsService::SHARE_BUTTON_CLICKED, "share_button_clicked"},
      {AnalyticsService::COIN_VIDEO_TAKEN_FROM_GAMEOVER, "coin_video_taken_from_gameover"},
      {AnalyticsService::COIN_VIDEO_OFFERED_FROM_PURCHASE_PAGE, "coin_video_offered_from_purchase_page"},
      {AnalyticsService::FREE_GIFT_TAKEN, "free_gift_taken"},
      {AnalyticsService::CHARACTER_UNLOCKED, "character_unlocked"},
      {AnalyticsService::PURCHASE_SCENE, "purchase_scene"},
      {AnalyticsService::MENU_SCENE, "menu_scene"},
      {AnalyticsService::GAME_OVER_SCENE, "game_over_scene"},
      {AnalyticsService::GAME_PLAY_SCENE, "game_play_scene"},
      {AnalyticsService::PAUSE_SCENE, "pause_scene"},
      {AnalyticsService::RATE_OFFERED, "rate_offered"},
      {AnalyticsService::CHARACTER_UNLOCK_OFFERED, "character_unlock_offered"},
      {AnalyticsService::FREE_GIFT_OFFERED, "free_gift_offered"},
      {AnalyticsService::COIN_VIDEO_OFFERED_FROM_GAMEOVER, "coin_video_offered_from_gameover"},
      {AnalyticsService::COIN_VIDEO_TAKEN_FROM_PURCHASE_PAGE, "coin_video_taken_from_purchase_page"},
      {AnalyticsService::CHARACTED_PURCHASED, "character_purchased"},
      {AnalyticsService::OMC_SHOWN, "omc_shown"},
  };
  for (auto [constant, text] : names) EXPECT_STREQ(constant, text);
  // Only the ending of this name is fixed here; the part before it may differ.
  EXPECT_TRUE(std::string(AnalyticsService::LIKE_CLICKED).ends_with("_like_clicked"));
}

TEST_F(AnalyticsTest, TheLevelCountRisesAtTheStartOnlyAndTimeDropsTheFraction) {
  zen::Prefs::SetInt(LevelController::LEVEL_KEY, 4);
  AnalyticsService::LevelStart("4", false);
  AnalyticsService::LevelFinish(false, "4", 12.9, false);
  const auto& e = Metrics().events();
  ASSERT_EQ(e.size(), 2u);
  // The parameters are read by position, in the key order that the table test above fixes. For
  // level_finish, 1 is the result, 3 the time and 5 the level count.
  EXPECT_EQ(std::get<int64_t>(e[0].params[0].value), 4);  // level_number
  EXPECT_EQ(std::get<int64_t>(e[0].params[3].value), 1);  // level_count
  EXPECT_EQ(std::get<std::string>(e[1].params[1].value), "lose");
  // 12.9 s becomes 12 and not 13: the fraction is cut off, not rounded.
  EXPECT_EQ(std::get<int64_t>(e[1].params[3].value), 12);  // time
  // The start raised the count from 0 to 1. The finish reports that same 1 and leaves the stored
  // value alone.
  EXPECT_EQ(std::get<int64_t>(e[1].params[5].value), 1);
  EXPECT_EQ(zen::Prefs::GetInt(AnalyticsService::LEVEL_COUNT), 1);
}

TEST_F(AnalyticsTest, SocialEventsBeforeTheChannelStartsAreDropped) {
  auto& social = dynamic_cast<zen::DesktopSocialAnalyticsSdk&>(zen::Sdk::socialAnalytics());
  AnalyticsService::Report("rate_clicked");
  EXPECT_TRUE(social.events().empty());
  // An empty callback is accepted, and the event reported before this call is not sent afterwards.
  social.Initialize({});
  AnalyticsService::Report("rate_clicked");
  EXPECT_EQ(social.events(), std::vector<std::string>{"rate_clicked"});
  auto rows = zen::EventLog::Last(-1);
  // One row for two reports: the dropped event did not reach the event log either.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].channel, "social");
  EXPECT_EQ(rows[0].params, "{}");
}

TEST_F(AnalyticsTest, AnEventIsInTheFileWhenTheCallReturnsEvenIfTheGameIsKilled) {
  // This test needs real files, because a store in memory would die with the child process. The
  // process id keeps parallel runs apart.
  auto dir = std::filesystem::temp_directory_path() / ("zen_analytics_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // The child sends one event and kills itself. SIGKILL cannot be caught and runs no destructors
  // or exit handlers, so whatever the parent finds must have been written before the call
  // returned.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    zen::Prefs::Open(dir.string());
    AnalyticsService::VideoAdsAvailable("rewarded", "get_bonus_coin", "not_available");
    ::raise(SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Confirms that the child died by a signal. After a normal exit, late clean-up could have saved
  // the event and the test would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status));
  zen::Prefs::Open(dir.string());
  auto rows = zen::EventLog::Last(-1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].channel, "metrics");
  EXPECT_EQ(rows[0].name, "video_ads_available");
  // The first 76 characters end right after the result. The connection value that follows depends
  // on the machine and is left out of the comparison.
  EXPECT_EQ(rows[0].params.substr(0, 76),
            R"({"ad_type":"rewarded","placement":"get_bonus_coin","result":"not_available",)");
  // The store is closed before its folder is deleted, so it does not stay open on files that are
  // gone.
  zen::Prefs::Close();
  std::filesystem::remove_all(dir);
}

TEST_F(AnalyticsTest, TheListCommandPrintsTheLastEventsAndRefusesABadCount) {
  for (int i = 0; i < 5; ++i) AnalyticsService::Technical("step" + std::to_string(i));
  std::ostringstream out, err;
  EXPECT_EQ(zen::RunAnalyticsCommand({"list", "--last", "2"}, out, err), 0);
  std::string text = out.str();
  // Two of the five events are printed, one line each, and the older one comes first.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_NE(text.find("step3"), std::string::npos);
  EXPECT_NE(text.find("\tmetrics\ttechnical\t{\"step_name\":\"step4\"}\n"), std::string::npos);
  EXPECT_LT(text.find("step3"), text.find("step4"));
  // Zero and negative counts are refused, as is text. "1e3" must not pass as 1, and the last
  // number does not fit in 32 bits. Bad usage returns 2, as do an unknown option and an empty
  // command below.
  for (const char* bad : {"0", "-3", "x", "1e3", "99999999999"})
    EXPECT_EQ(zen::RunAnalyticsCommand({"list", "--last", bad}, out, err), 2) << bad;
  EXPECT_EQ(zen::RunAnalyticsCommand({"list", "--first"}, out, err), 2);
  EXPECT_EQ(zen::RunAnalyticsCommand({}, out, err), 2);
}

}  // namespace
