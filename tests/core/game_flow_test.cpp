// The game flow in the built game scene: play enters the pre-game phase through the real button,
// play is ignored during and after a battle, go needs a unit, replay and revive reload the scene.
#include "core/game_fixture.h"
#include "platform/sdk/haptics.h"

namespace {

// Runs its tests in the real built scene, one frame after loading, so buttons, singletons and
// hooks are those the scene set up.
class GameFlowTest : public GameFixture {
 protected:
  void SetUp() override {
    // The base setup has to come first: it clears the static state and registers the scene builder
    // that StartGame loads through.
    GameFixture::SetUp();
    StartGame();
  }
  // The cast holds because GameFixture::SetUp resets the SDK to its desktop services.
  zen::DesktopHaptics& haptics() { return static_cast<zen::DesktopHaptics&>(zen::Sdk::haptics()); }
};

TEST_F(GameFlowTest, SceneStartsOnTheMenuWithItsHub) {
  ASSERT_TRUE(Controller::self);
  EXPECT_TRUE(Controller::self->gameController);
  EXPECT_TRUE(Controller::self->effectController);
  EXPECT_EQ(UI::Instance->currentPageName(), "Menu");
  EXPECT_TRUE(Hittable("PlayButton"));
  EXPECT_FALSE(PopUp::Instance->IsOpen());
  EXPECT_FALSE(IncentivePopUp::Instance->IsOpen());
  EXPECT_FALSE(GlobalData::isInPreGame);
}

TEST_F(GameFlowTest, PlayEntersThePreGamePhaseWithSoundAndHaptic) {
  ASSERT_TRUE(Press("PlayButton"));
  EXPECT_TRUE(GlobalData::isInPreGame);
  EXPECT_FALSE(GlobalData::isInGamePlay);
  EXPECT_FALSE(GlobalData::isGameOver);
  EXPECT_EQ(haptics().count(zen::HapticPulse::LightImpact), 1);
  EXPECT_TRUE(SoundManager::Instance->button->isPlaying());
}

TEST_F(GameFlowTest, PlayIsIgnoredDuringAndAfterABattle) {
  // The third case sets game over without a battle in progress, which shows that either flag alone
  // is enough to block play.
  struct Case {
    const char* what;
    bool inGamePlay, gameOver;
  } cases[] = {{"battle", true, false}, {"battle over", true, true}, {"game over left set", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flags are static and carry over from case to case, so all three are written anew.
    GlobalData::isInPreGame = false;
    GlobalData::isInGamePlay = c.inGamePlay;
    GlobalData::isGameOver = c.gameOver;
    haptics().Clear();
    // The press itself must succeed: the button stays hittable, and the refusal has to come from
    // what it calls.
    ASSERT_TRUE(Press("PlayButton"));
    EXPECT_FALSE(GlobalData::isInPreGame);
    EXPECT_EQ(haptics().count(zen::HapticPulse::LightImpact), 0);
  }
}

TEST_F(GameFlowTest, GoWithoutAUnitDoesNothing) {
  int raised = 0;
  GameController::OnGameStart.Add([&] { ++raised; });
  GlobalData::isInPreGame = true;
  // Made outside any game object, so Go is exercised without a scene object behind it.
  UIButton ops;
  // Called with the hook as setup left it, then with one that denies having units, and last with
  // one that confirms it. Only the last call may raise the event and swap the phase flags.
  ops.Go();
  UIButton::hasOwnUnits = [] { return false; };
  ops.Go();
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(GlobalData::isInPreGame);
  EXPECT_FALSE(GlobalData::isInGamePlay);
  UIButton::hasOwnUnits = [] { return true; };
  ops.Go();
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(GlobalData::isInPreGame);
  EXPECT_TRUE(GlobalData::isInGamePlay);
}

TEST_F(GameFlowTest, GameStartWithNoSubscriberIsHarmless) {
  UIButton::hasOwnUnits = [] { return true; };
  UIButton().Go();
  EXPECT_TRUE(GlobalData::isInGamePlay);
}

TEST_F(GameFlowTest, ReplayReloadsBehindTheFadeAndTheNewSceneResets) {
  // The id is kept rather than the pointer, since the reload may destroy the old hub and its
  // address could be used again.
  uint64_t oldHub = Controller::self->instanceId();
  GlobalData::isInGamePlay = GlobalData::isGameOver = true;
  int loads = 0;
  world.sceneLoaded.Add([&](int) { ++loads; });
  Controller::self->gameController->DoReplay();
  // The second request arrives while the first is still pending and must be dropped, hence the
  // single load expected below.
  Controller::self->gameController->DoReplay();
  // 0.7 s is 42 frames, enough for the load to have happened. Another 0.7 s follows further down
  // before isLoading must be false and the button reachable.
  Run(0.7f);
  EXPECT_EQ(loads, 1);
  ASSERT_TRUE(Controller::self);
  EXPECT_NE(Controller::self->instanceId(), oldHub);
  EXPECT_FALSE(GlobalData::isGameOver);
  EXPECT_FALSE(GlobalData::isInGamePlay);
  // Exactly one of each, whether the old object was carried over or replaced; a second one would
  // mean the reload had duplicated it.
  EXPECT_EQ(world.FindObjectsOfType<Navigation>(true).size(), 1u);
  EXPECT_EQ(world.FindObjectsOfType<UI>(true).size(), 1u);
  Run(0.7f);
  EXPECT_FALSE(Navigation::Instance->isLoading);
  EXPECT_TRUE(Hittable("PlayButton"));
}

TEST_F(GameFlowTest, ReviveTakesTheReviveAndRestoresTheClock) {
  // Clock and pause start away from their normal values, so the checks prove that DoRevive
  // restores them.
  zen::Time::SetTimeScale(0.5f);
  GlobalData::isInPause = true;
  Controller::self->gameController->DoRevive();
  EXPECT_TRUE(GlobalData::isReviveTaken);
  EXPECT_FALSE(GlobalData::isInPause);
  EXPECT_EQ(zen::Time::timeScale(), 1.f);
  // No frame has run since the call, so the reload has been requested but is not finished.
  EXPECT_TRUE(Navigation::Instance->isLoading);
}

TEST_F(GameFlowTest, ResetLeavesPauseAndReviveAlone) {
  GlobalData::isInPreGame = GlobalData::isInGamePlay = GlobalData::isGameOver = true;
  GlobalData::isInPause = GlobalData::isReviveTaken = true;
  // Clears the three phase flags only. DoRevive sets isReviveTaken before its reload, so a reset
  // that cleared it as well could lose the record of the revive.
  Controller::self->gameController->DoReset();
  EXPECT_FALSE(GlobalData::isInPreGame || GlobalData::isInGamePlay || GlobalData::isGameOver);
  EXPECT_TRUE(GlobalData::isInPause && GlobalData::isReviveTaken);
}

TEST_F(GameFlowTest, EconomyReachesTheLoaderAndTheSounds) {
  ASSERT_TRUE(StoreManager::instance);
  EXPECT_FALSE(StoreManager::instance->nonConsumableProducts.empty());
  // ResetGameStatics has reset the hooks before the scene is built, so a loader that reacts here
  // was connected during the scene's own setup.
  EconomyHooks::ShowLoader();
  EXPECT_TRUE(LoaderService::Instance->loader->activeSelf());
  EconomyHooks::HideLoader();
  EXPECT_FALSE(LoaderService::Instance->loader->activeSelf());
  EconomyHooks::PlaySound("celebrate");
  EXPECT_TRUE(SoundManager::Instance->celebrate->isPlaying());
}

}  // namespace
