// The game-over screen: stars by the surviving share, the step machine with its coins, the unlock
// progress, the payment lock, and the ways on after a defeat.
#include "economy/store_manager.h"
#include "levels/levels_fixture.h"
#include "platform/sdk/test_ads_sdk.h"
#include "scene/house_video.h"
#include "services/ad_service.h"
#include "ui/coin_effect.h"
#include "ui/ui_game_currency_balance.h"
#include "ui/ui_game_over.h"

namespace {

// Battles are played through the real level flow until the game-over screen appears, and the tests
// then press its buttons. EndBattle() brings the screen up and stores it in screen; ToStep3() must
// follow it and goes on to the point where the triple-coin video is offered, with a balance of
// 100. Other tests open the screen through the display without a battle. Coins are read from the
// store's balance, so a payment made twice or missed shows up directly.
class GameOverTest : public LevelsFixture {
 protected:
  void SetUp() override {
    LevelsFixture::SetUp();
    // EndBattle() waits for this instance to be set, so a value left by an earlier test would end
    // the wait too soon.
    UIGameOver::Instance = nullptr;
    AdService::Instance = nullptr;
    HouseVideo::Current = nullptr;
  }

  /// Plays a battle with `own` units of which `lost` fall, then every enemy; waits for the screen.
  void EndBattle(int own, int lost, bool win = true) {
    StartPreGame();
    Players().Spawn(0, Row(own, -3.f, 0.8f));
    ASSERT_TRUE(Press("GoButton"));
    Run(0.5f);
    // Marks up to n living units for death, skipping empty references and units already dead. The
    // deaths themselves take effect in the frames that follow.
    auto kill = [&](std::vector<zen::Ref<PlayerView>>& list, int n) {
      for (auto& u : list)
        if (n > 0 && u && !u->isDead) {
          u->triggerDead = true;
          --n;
        }
    };
    // 1 << 20 is far more than a list holds, so it means all units.
    kill(Players().selfPlayers, win ? lost : 1 << 20);
    // The lost units fall before the enemies are killed, so the count of survivors is settled when
    // the battle ends.
    Run(0.2f);
    if (win) kill(Players().opponentPlayerViews, 1 << 20);
    // Stops at the first frame that has a screen. The limit of 300 frames turns a battle that does
    // not end into a failed assertion instead of a hang.
    for (int i = 0; i < 300 && !UIGameOver::Instance; ++i) Frame();
    ASSERT_TRUE(UIGameOver::Instance) << "no game-over screen";
    screen = UIGameOver::Instance.get();
  }
  int Coins() { return StoreManager::GetBalance(StoreManager::DEFAULT_VIRTUAL_CURENCY); }
  /// Through score, coins and claim to step 3.
  void ToStep3() {
    // NextButton appears after 3 s, so a shorter run would make the press fail.
    Run(3.2f);
    ASSERT_TRUE(Press("NextButton"));
    // Gives the coin count time to finish before the reward is claimed.
    Run(0.8f);
    ASSERT_TRUE(Press("ClaimButton"));
  }

  UIGameOver* screen = nullptr;
};

TEST(GameOverStars, BySurvivingShareAtTheBoundaries) {
  struct Case {
    int survivors, before, stars;
  } cases[] = {{10, 10, 3}, {6, 10, 3}, {5, 10, 2}, {3, 10, 2}, {2, 10, 1}, {0, 10, 1}, {0, 0, 1}, {1, 1, 3}};
  // More than half surviving gives three stars: 6 of 10 does, 5 of 10 gives two. The next step
  // lies between 3 and 2 of 10. An empty army, 0 of 0, must still give one star.
  for (const Case& c : cases)
    EXPECT_EQ(UIGameOver::StarsFor(c.survivors, c.before), c.stars) << c.survivors << " of " << c.before;
}

TEST_F(GameOverTest, VictoryRevealsTheStarsOfTheSurvivorsAndPaysOnceAtEachStep) {
  EndBattle(5, 3);  // 2 of 5 survive: 2 stars
  EXPECT_TRUE(screen->win->activeSelf());
  EXPECT_FALSE(screen->fail->activeSelf());
  EXPECT_FALSE(screen->nextButton->gameObject().activeSelf());  // shown after 3 s
  Run(3.2f);
  EXPECT_EQ(screen->star, 2);
  EXPECT_EQ(screen->stars[0]->transform().localScale(), zen::Vec3(1, 1, 1));
  EXPECT_EQ(screen->stars[1]->transform().localScale(), zen::Vec3(1, 1, 1));
  // A star that was not earned keeps scale zero, which is how it stays hidden.
  EXPECT_EQ(screen->stars[2]->transform().localScale(), zen::Vec3::Zero());
  EXPECT_EQ(screen->score->text(), std::to_string(ScoreManager::score));

  ASSERT_TRUE(Press("NextButton"));
  EXPECT_EQ(screen->step, 2);
  EXPECT_FALSE(Hittable("NextButton"));
  Run(0.8f);
  EXPECT_EQ(screen->coinScore->text(), "100");
  ASSERT_TRUE(Press("ClaimButton"));
  EXPECT_EQ(screen->step, 3);
  EXPECT_EQ(Coins(), 100);
  EXPECT_FALSE(Hittable("ClaimButton"));

  ASSERT_TRUE(Press("NextButton"));  // pays 100 and shows the unlock progress
  EXPECT_EQ(screen->step, 4);
  EXPECT_EQ(Coins(), 200);
  // This flag is the payment lock: while it is set, NextButton can be pressed but does nothing.
  EXPECT_TRUE(screen->isToWaitForReward);
  ASSERT_TRUE(Press("NextButton"));  // ignored while paying: no second payment, no reload
  ASSERT_TRUE(Press("NextButton"));
  EXPECT_EQ(Coins(), 200);
  EXPECT_EQ(UIGameOver::Instance.get(), screen);
  Run(1.f);
  EXPECT_FALSE(screen->isToWaitForReward);
  // The label is checked as well as the balance, since it must have caught up with the 200 once
  // the lock opens.
  EXPECT_EQ(Display().gameCurrencyBalance->currencyText->text(), "200");
  ASSERT_TRUE(Press("NextButton"));
  Run(1.5f);
  EXPECT_NE(UIGameOver::Instance.get(), screen) << "the next level was not loaded";
}

TEST_F(GameOverTest, NextWhileTheScoreCountsFreezesItAndPulses) {
  ScoreManager::score = 1000;
  EndBattle(3, 0);
  Run(0.3f);
  // Called directly because the button is not shown until 3 s have passed. While the score is
  // still counting, Next ends the count and leaves step at 1 instead of moving on to the coins.
  screen->Next(false);
  std::string frozen = screen->score->text();
  EXPECT_NE(frozen, "1000");
  EXPECT_EQ(screen->step, 1);
  Run(1.f);
  EXPECT_EQ(screen->score->text(), frozen);
  // The pulse changes the label's scale and must bring it back to exactly 1.
  EXPECT_EQ(screen->score->transform().localScale(), zen::Vec3(1, 1, 1));
}

TEST_F(GameOverTest, TheTripleCoinVideoPaysThreeHundredOnlyWhenWatchedToTheEnd) {
  auto* ads = new zen::TestAdsSdk();
  // The SDK takes ownership here; the raw pointer stays usable for changing the outcome while
  // these ads are installed.
  zen::Sdk::SetAds(std::unique_ptr<zen::AdsSdk>(ads));
  ads->showOutcome = zen::TestAdsSdk::ShowOutcome::ClosedEarly;
  EndBattle(3, 0);
  ToStep3();
  ASSERT_EQ(Coins(), 100);
  ASSERT_TRUE(AdService::IsVideoAvailable());
  ASSERT_TRUE(Press("TripleCoinButton"));  // closed early: nothing
  EXPECT_EQ(Coins(), 100);
  // Staying at step 3 keeps the offer open, so the same button can be tried again below.
  EXPECT_EQ(screen->step, 3);
  Run(0.1f);
  ads->showOutcome = zen::TestAdsSdk::ShowOutcome::Rewarded;
  ASSERT_TRUE(Press("TripleCoinButton"));
  // The 100 already claimed plus 300 for the video.
  EXPECT_EQ(Coins(), 400);
  EXPECT_EQ(screen->step, 4);
}

TEST_F(GameOverTest, ProgressUnlocksOnEveryThirdStepAndNeverPastTheLastUnlockableTroop) {
  StartGame();
  // The screen is not up yet, so the search has to include inactive objects.
  UIGameOver* g = zen::FindObjectOfType<UIGameOver>(true);
  ASSERT_TRUE(g);
  Display().ShowGameOverUI();  // the display's game-over state brings the screen up
  Frame();
  ASSERT_TRUE(g->gameObject().activeInHierarchy());
  ASSERT_EQ(Levels().GetLastLockedDeployButtonIndex(), 1);
  g->IncreaseProgress();
  EXPECT_FLOAT_EQ(zen::Prefs::GetFloat(UIGameOver::PROGRESS), 0.35f);
  g->IncreaseProgress();
  EXPECT_FLOAT_EQ(zen::Prefs::GetFloat(UIGameOver::PROGRESS), 0.7f);
  // Each step adds 0.35, so the third reaches 1.05 and fills the bar. It restarts at 0; the
  // surplus of 0.05 is not carried over.
  g->IncreaseProgress();
  EXPECT_FLOAT_EQ(zen::Prefs::GetFloat(UIGameOver::PROGRESS), 0.f);
  Run(0.5f);
  EXPECT_EQ(Levels().GetLastLockedDeployButtonIndex(), 2);
  // With every progress troop owned, a full bar unlocks nothing (the shop troops stay locked).
  for (int i = 0; i < 8; ++i) Levels().UnlockDeployButton(i);
  // The first troop still locked after these unlocks is one that progress must not give away.
  int firstShop = Levels().GetLastLockedDeployButtonIndex();
  for (int i = 0; i < 3; ++i) g->IncreaseProgress();
  Run(0.5f);
  EXPECT_EQ(Levels().GetLastLockedDeployButtonIndex(), firstShop);
  // Item names count from 1 while button indices count from 0, hence the + 1.
  EXPECT_FALSE(StoreManager::IsPurchased("item_" + std::to_string(firstShop + 1)));
  // A damaged stored value restarts the bar instead of unlocking.
  zen::Prefs::SetFloat(UIGameOver::PROGRESS, 7.f);
  // Added to as it stands, 7 would count as a full bar. It is treated as 0, and one step gives
  // 0.35.
  g->IncreaseProgress();
  EXPECT_FLOAT_EQ(zen::Prefs::GetFloat(UIGameOver::PROGRESS), 0.35f);
}

TEST_F(GameOverTest, DefeatOffersRetryAndSkipByVideo) {
  // Set before the battle starts, so the ad service finds no video from the outset.
  zen::Prefs::SetString(zen::DesktopAdsSdk::MODE_KEY, "unavailable");
  EndBattle(3, 0, false);
  EXPECT_TRUE(screen->fail->activeSelf());
  EXPECT_FALSE(screen->win->activeSelf());
  EXPECT_TRUE(Hittable("RetryButton"));
  EXPECT_TRUE(Hittable("SkipLevelButton"));
  int level = Levels().GetCurrentLevelIndex();
  // No video: the warning, and the level stays.
  ASSERT_TRUE(Press("SkipLevelButton"));
  Run(0.5f);
  EXPECT_TRUE(PopUp::Instance->IsOpen());
  EXPECT_EQ(PopUp::Instance->titleTextValue->text(), "Warning!");
  EXPECT_EQ(Levels().GetCurrentLevelIndex(), level);
  // A video watched to its end skips the level and raises the progress.
  zen::Sdk::SetAds(std::make_unique<zen::TestAdsSdk>());
  // The SDK was replaced after the service had started, so the service has to be initialised again
  // to work with the new one.
  AdService::Instance->Init();
  ASSERT_TRUE(AdService::IsVideoAvailable());
  // The warning is still open, so the button's handler is called directly.
  UIButton().WatchToSkipLevel();
  EXPECT_EQ(zen::Prefs::GetInt(LevelController::LEVEL_KEY), level + 1);
  EXPECT_FLOAT_EQ(zen::Prefs::GetFloat(UIGameOver::PROGRESS), 0.35f);
  Run(2.f);
  EXPECT_NE(UIGameOver::Instance.get(), screen);
}

TEST_F(GameOverTest, RetryLoadsTheSameLevelAgain) {
  EndBattle(3, 0, false);
  int level = Levels().GetCurrentLevelIndex();
  ASSERT_TRUE(Press("RetryButton"));
  Run(1.5f);
  EXPECT_EQ(Levels().GetCurrentLevelIndex(), level);
  // The reloaded level has no game-over screen yet, so the instance must be empty.
  EXPECT_FALSE(UIGameOver::Instance);
}

TEST_F(GameOverTest, TheHouseVideoPaysOnlyWhenItPlaysToItsEnd) {
  EndBattle(3, 0);
  ToStep3();
  ASSERT_TRUE(AdService::IsVideoAvailable());
  ASSERT_TRUE(Press("TripleCoinButton"));
  ASSERT_TRUE(HouseVideo::Current);
  EXPECT_FALSE(Hittable("NextButton")) << "the video covers the screen";
  Run(2.f);
  ASSERT_TRUE(Press("HouseVideoClose"));
  EXPECT_FALSE(HouseVideo::Current);
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(screen->step, 3);
  Run(0.1f);
  ASSERT_TRUE(AdService::IsVideoAvailable()) << "a new video is loaded after closing";
  ASSERT_TRUE(Press("TripleCoinButton"));
  // Stops 0.3 s short of the end, where nothing may have been paid yet. The 0.5 s run after it
  // passes the end by 0.2 s, and the balance goes from 100 to 400.
  Run(HouseVideo::LENGTH - 0.3f);
  EXPECT_EQ(Coins(), 100);
  Run(0.5f);
  EXPECT_FALSE(HouseVideo::Current);
  EXPECT_EQ(Coins(), 400);
  EXPECT_EQ(screen->step, 4);
}

TEST_F(GameOverTest, AVideoThatCannotBeShownPaysNothing) {
  // Unlike "unavailable", this mode reports a video as ready and fails when it is to be shown, so
  // the offer can be pressed.
  zen::Prefs::SetString(zen::DesktopAdsSdk::MODE_KEY, "fail");
  EndBattle(3, 0);
  ToStep3();
  ASSERT_TRUE(AdService::IsVideoAvailable());
  ASSERT_TRUE(Press("TripleCoinButton"));
  EXPECT_FALSE(HouseVideo::Current);
  Run(0.5f);
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(screen->step, 3);
}

TEST_F(GameOverTest, ACoinBurstEndsOnceAllCoinsHaveLanded) {
  StartGame();
  CoinEffect* e = zen::FindObjectOfType<CoinEffect>(true);
  ASSERT_TRUE(e);
  int completed = 0;
  e->OnComplete = [&] { ++completed; };
  Display().ShowGameOverUI();
  Frame();
  // Activating the object starts the burst.
  e->gameObject().SetActive(true);
  Run(0.5f);
  EXPECT_EQ(completed, 0);
  Run(1.5f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(e->gameObject().activeSelf());
  Run(0.5f);
  // Half a second later the count is still 1: a finished burst must not report again.
  EXPECT_EQ(completed, 1);
}

}  // namespace
