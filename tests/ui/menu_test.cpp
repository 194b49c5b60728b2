// The menu: the level number, the settings group, the sound switch across a restart, the rate
// button that never returns once rated, the rating prompt's conditions, and the leaderboard panel.
#include "core/game_fixture.h"
#include "economy/incentive_service.h"
#include "platform/prefs/event_log.h"
#include "services/rate_service.h"
#include "services/social_service.h"
#include "ui/social_panel.h"
#include "ui/ui_menu.h"
#include "ui/ui_sound.h"

namespace {

// The menu is driven by button presses on a started game, with the outside world replaced by
// things a test can read or set. Opened links go into the fixture's opened list, which
// RecordingOpenUrl reaches through a pointer because the SDK owns the recorder itself. Time comes
// from the fixture's now through IncentiveService::clock, so hours pass by adding seconds.
// Restart() starts the game again with the stored preferences kept, which shows what is remembered
// and what belongs to one run.
struct RecordingOpenUrl : zen::OpenUrl {
  std::vector<std::string>* opened;
  explicit RecordingOpenUrl(std::vector<std::string>* o) : opened(o) {}
  bool Open(std::string_view url) override {
    opened->emplace_back(url);
    return true;
  }
};

class MenuTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    UIMenu::Instance = nullptr;
    UISound::Instance = nullptr;
    RateService::Instance = nullptr;
    RateService::RATE_SHOW_COUNT = 0;
    SocialPanel::Instance = nullptr;
    zen::Sdk::SetOpenUrl(std::make_unique<RecordingOpenUrl>(&opened));
    // The clock reads now on each call, so a test moves time on just by changing it.
    IncentiveService::clock = [this] { return now; };
  }
  void TearDown() override {
    // The lambda holds this, so it must be removed before the fixture is destroyed.
    IncentiveService::clock = nullptr;
    GameFixture::TearDown();
  }
  /// A new run of the game: the statics that live for a run start over.
  void Restart() {
    SoundManager::Instance = nullptr;
    // Set to on so that a stored "off" has to be read back from the preferences to be seen after
    // the restart.
    SoundManager::isSound = true;
    StartGame();
  }
  bool SoundIconOn() {
    UISound* s = UISound::Instance.get();
    // Compares the texture actually shown, so an icon that was not refreshed is caught even when
    // isSound is right.
    return s->soundImage->sprite.texture == s->soundOnSprite.texture;
  }
  std::vector<std::string> opened;
  std::time_t now = 1'700'000'000;
};

TEST_F(MenuTest, AFreshInstallShowsLevelOneAndTheSettingsToggle) {
  StartGame();
  EXPECT_EQ(UIMenu::Instance->currentLevel->text(), "Level 1");
  EXPECT_FALSE(Hittable("SoundButton"));
  ASSERT_TRUE(Press("SettingsButton"));
  EXPECT_TRUE(Hittable("SoundButton"));
  ASSERT_TRUE(Press("SettingsButton"));
  EXPECT_FALSE(Hittable("SoundButton"));
}

TEST_F(MenuTest, TheSoundSwitchIsRememberedAcrossARestart) {
  StartGame();
  EXPECT_TRUE(SoundIconOn());
  ASSERT_TRUE(Press("SettingsButton"));
  ASSERT_TRUE(Press("SoundButton"));
  EXPECT_FALSE(SoundManager::isSound);
  EXPECT_FALSE(SoundIconOn());
  EXPECT_EQ(zen::Prefs::GetInt(SoundManager::IS_SOUND), 1);  // stored inverted
  Restart();
  EXPECT_FALSE(SoundManager::isSound);
  EXPECT_FALSE(SoundIconOn());
  // The settings group has to be opened again after the restart, since SoundButton is hidden at
  // the start.
  ASSERT_TRUE(Press("SettingsButton"));
  ASSERT_TRUE(Press("SoundButton"));
  Restart();
  EXPECT_TRUE(SoundManager::isSound);
  EXPECT_TRUE(SoundIconOn());
}

TEST_F(MenuTest, RatingOpensTheStorePageAndTheButtonNeverReturns) {
  StartGame();
  ASSERT_TRUE(Press("RateButton"));
  EXPECT_EQ(opened,
            std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.zentrilo.game"});
  EXPECT_FALSE(Hittable("RateButton"));
  EXPECT_TRUE(RateService::IsAlreadyRated());
  // The button must stay hidden because of what was stored, not just because the press hid it.
  Restart();
  EXPECT_FALSE(Hittable("RateButton"));
}

TEST_F(MenuTest, ThePromptComesAfterTheLevelOrTheIntervalAndNeverOnceRated) {
  StartGame();
  RateService& r = *RateService::Instance.get();
  EXPECT_FALSE(r.IsToShowDailyRating());  // first ask: stamps the time
  EXPECT_TRUE(zen::Prefs::HasKey(RateService::DAILY_RATE_TIME));
  // The interval is 72 hours: 71 hours after the stamp is too early, and the one hour added next
  // reaches it.
  now += 71 * 3600;
  EXPECT_FALSE(r.IsToShowDailyRating());
  now += 3600;
  EXPECT_TRUE(r.IsToShowDailyRating());
  r.ShowRatingPopUp();  // stamps again
  EXPECT_FALSE(r.IsToShowDailyRating());
  Run(0.5f);
  EXPECT_TRUE(r.isOpen);
  // Choosing later closes the prompt without marking the game as rated, so it may be offered
  // again.
  ASSERT_TRUE(Press("RateLaterButton"));
  Run(0.5f);
  EXPECT_FALSE(r.isOpen);
  // One level past the limit allows the prompt at once, although no time has passed since the last
  // stamp.
  zen::Prefs::SetInt("Level_key", r.afterNumOFLevelShowRateUs + 1);
  EXPECT_TRUE(r.IsToShowDailyRating());
  r.ShowRatingPopUp();
  Run(0.5f);
  ASSERT_TRUE(Press("RateNowButton"));
  EXPECT_EQ(opened.size(), 1u);
  // The cast to a reference throws if other metrics are installed, so the test fails here instead
  // of reading nothing.
  auto events = dynamic_cast<zen::DesktopMetricsSdk&>(zen::Sdk::metrics()).events();
  std::vector<std::pair<std::string, int64_t>> rates;
  for (auto& e : events)
    if (e.name == "rate_us")
      rates.push_back({std::get<std::string>(e.params[0].value), std::get<int64_t>(e.params[1].value)});
  EXPECT_EQ(rates,
            (std::vector<std::pair<std::string, int64_t>>{{"daily rate", 0}, {"4th level finished", 5}}));
  // Both conditions now hold, with the level past its limit and far more than 72 hours gone, so
  // only the rating can hold the prompt back.
  now += 1000 * 3600;
  EXPECT_FALSE(r.IsToShowDailyRating()) << "rated: never again";
  // Matches the six IsToShowDailyRating calls made above, four of which returned false.
  EXPECT_EQ(RateService::RATE_SHOW_COUNT, 6);
}

TEST_F(MenuTest, TheLeaderboardPanelShowsTheBestScores) {
  StartGame();
  ASSERT_TRUE(Press("LeaderboardButton"));
  ASSERT_TRUE(SocialPanel::Instance->isOpen());
  EXPECT_TRUE(SocialPanel::Instance->empty->gameObject().activeSelf());
  ASSERT_TRUE(Press("SocialPanelClose"));
  // The lower score is set first, so the order checked below must come from sorting: 120, then 40.
  SocialService::SetScore(40);
  SocialService::SetScore(120);
  ASSERT_TRUE(Press("LeaderboardButton"));
  // Only the start of the row is compared, as more text may follow the score.
  EXPECT_EQ(SocialPanel::Instance->rows[0]->text().substr(0, 8), "1.   120");
  EXPECT_EQ(SocialPanel::Instance->rows[1]->text().substr(0, 7), "2.   40");
  ASSERT_TRUE(Press("SocialPanelClose"));
  SocialService::UnlockAchievement("ach_score_50");
  // The same panel serves both lists, so its title and first row must be replaced.
  ASSERT_TRUE(Press("AchievementsButton"));
  EXPECT_EQ(SocialPanel::Instance->title->text(), "ACHIEVEMENTS");
  EXPECT_EQ(SocialPanel::Instance->rows[0]->text(), "ach_score_50   100%");
}

}  // namespace
