// Scene navigation: the fade across a real scene reload on the surviving object, ignored second
// requests, and the back action's order of cases.
#include "core/game_fixture.h"
#include "platform/app/application.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/image.h"

namespace {

// A scene with only what navigation needs: the surviving object with the fade canvas, and a hub.
void BuildNavigationScene(zen::World&) {
  zen::GameObject* go = zen::GameObject::Create("Navigation");
  // Kept inactive until canvas and panel are set, so that code run on activation finds both fields
  // filled.
  go->SetActive(false);
  go->AddComponent<DontDestroy>();
  Navigation* n = go->AddComponent<Navigation>();
  zen::Canvas* c = zen::Canvas::Create("FadeCanvas", &go->transform());
  n->canvas = c;
  n->panel =
      zen::RectTransform::Create("FadePanel", &c->transform())->gameObject().AddComponent<zen::Image>();
  n->panel->color = zen::Color(0.1f, 0.2f, 0.3f, 0);
  c->gameObject().SetActive(false);
  go->SetActive(true);
  // The hub is not a child of the surviving object, so each reload destroys it and builds another;
  // its GameController brings the flow that resets the flags after a load.
  zen::GameObject* hub = zen::GameObject::Create("Controller");
  hub->AddComponent<Controller>()->gameController = hub->AddComponent<GameController>();
}

// Loads one small scene as index 1 and reloads it under the same index, so each reload brings a
// second Navigation object that has to give way to the first. Tests count loads through the
// sceneLoaded event.
class NavigationTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    world.SetSceneBuilder(1, BuildNavigationScene);
    // Added before the first load, which it therefore counts; the counter is set back to 0 below
    // so that tests see only their own loads.
    world.sceneLoaded.Add([this](int) { ++loads; });
    world.LoadSceneImmediate(1);
    Frame();
    loads = 0;
    nav = Navigation::Instance.get();
    ASSERT_NE(nav, nullptr);
  }
  int NavigationCount() { return int(world.FindObjectsOfType<Navigation>(true).size()); }
  float PanelAlpha() { return nav->panel->color.a; }
  bool CanvasActive() { return nav->canvas->gameObject().activeSelf(); }

  Navigation* nav = nullptr;
  int loads = 0;
};

TEST_F(NavigationTest, FadeRunsAcrossTheReloadOnTheSurvivingObject) {
  // The id is compared rather than the address, since the old hub is gone by then and a new one
  // could be allocated in its place.
  uint64_t oldHub = Controller::self->instanceId();
  float alphaAtLoad = -1;
  // Alpha is read inside the event because the fade-out has already lowered it by the time Run
  // returns.
  world.sceneLoaded.Add([&](int) { alphaAtLoad = PanelAlpha(); });
  nav->LoadScene(1, true, 0);
  EXPECT_TRUE(nav->isLoading);
  EXPECT_TRUE(CanvasActive());
  Run(0.3f);
  EXPECT_GT(PanelAlpha(), 0.3f);
  EXPECT_LT(PanelAlpha(), 0.7f);
  EXPECT_EQ(loads, 0);
  nav->LoadScene(1, true, 0);  // a double tap while loading
  Run(0.4f);
  EXPECT_EQ(loads, 1);
  // The first navigation survived; the copy the reload brought removed itself.
  EXPECT_EQ(Navigation::Instance.get(), nav);
  EXPECT_EQ(NavigationCount(), 1);
  EXPECT_TRUE(nav->isLoading);
  // The screen was covered when the old scene went (the fade-out's first step has already run).
  EXPECT_GE(alphaAtLoad, 1.f - kFrame / nav->loadingTime - 1e-4f);
  EXPECT_LT(PanelAlpha(), 1.f);  // and the fade-out has begun
  // The hub of the new scene took over.
  ASSERT_NE(Controller::self.get(), nullptr);
  EXPECT_NE(Controller::self->instanceId(), oldHub);
  Run(0.7f);
  EXPECT_EQ(PanelAlpha(), 0.f);
  EXPECT_FALSE(CanvasActive());
  EXPECT_FALSE(nav->isLoading);
  EXPECT_EQ(loads, 1);
  nav->LoadScene(1, true, 0);  // idle again: a new request is taken
  Run(0.7f);
  EXPECT_EQ(loads, 2);
}

TEST_F(NavigationTest, DelayWaitsAfterTheFadeBeforeLoading) {
  nav->LoadScene(1, true, 0.5f);
  // Without a delay the load is done within 0.7 s, as the test above shows, so 0.9 s without one
  // proves the extra wait; 0.7 + 0.5 = 1.2 s is then enough.
  Run(0.9f);
  EXPECT_EQ(loads, 0);
  Run(0.3f);
  EXPECT_EQ(loads, 1);
}

TEST_F(NavigationTest, NonAnimatedLoadStaysLoadingUntilThePanelHasFadedOut) {
  nav->LoadScene(1, false, 0);
  EXPECT_TRUE(nav->isLoading);
  nav->LoadScene(1, false, 0);
  // No fade-in comes first, so a single frame carries out the load, while the second request just
  // before it is dropped.
  Frame();
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(nav->isLoading);
  Run(0.7f);
  EXPECT_FALSE(nav->isLoading);
  EXPECT_EQ(loads, 1);
}

TEST_F(NavigationTest, WithoutAutoHideTheLoadEndsOnlyThroughEndLoad) {
  nav->autoHideLoadingPanel = false;
  nav->LoadScene(1, true, 0);
  // An automatic hide would have ended by 1.4 s, as in the first test, so still loading after 2 s
  // means the panel waits for EndLoad.
  Run(2.f);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(nav->isLoading);
  EXPECT_TRUE(CanvasActive());
  nav->EndLoad();
  Run(0.7f);
  EXPECT_FALSE(nav->isLoading);
  EXPECT_FALSE(CanvasActive());
}

TEST_F(NavigationTest, GameOverFlagOutlivesTheReloadUntilTheNewSceneResets) {
  GlobalData::isGameOver = true;
  GlobalData::isInGamePlay = true;
  GlobalData::isReviveTaken = true;
  bool overAtLoad = false;
  // The event comes before the new scene's flow resets anything, so it can see the flag as the
  // reload left it.
  world.sceneLoaded.Add([&](int) { overAtLoad = GlobalData::isGameOver; });
  nav->LoadScene(1, false, 0);
  Frame();
  // The first frame loads the scene and the second lets its flow reset the flags. The revive flag
  // is not part of that reset.
  Frame();
  EXPECT_TRUE(overAtLoad);               // the reload itself leaves the flag alone
  EXPECT_FALSE(GlobalData::isGameOver);  // the new scene's flow reset it
  EXPECT_FALSE(GlobalData::isInGamePlay);
  EXPECT_TRUE(GlobalData::isReviveTaken);
}

TEST_F(NavigationTest, SecondHubInTheSameSceneLeavesSelfOnTheFirst) {
  Controller* first = Controller::self.get();
  zen::GameObject::Create("Second")->AddComponent<Controller>();
  EXPECT_EQ(Controller::self.get(), first);
}

TEST_F(NavigationTest, DontDestroyCopyIsRemovedAtOnce) {
  zen::GameObject* copy = zen::GameObject::Create("Copy");
  // Ref turns false when its object is destroyed, whereas the raw pointer must not be used after
  // the next line. No frame runs in between, so the removal happens inside AddComponent.
  zen::Ref<zen::GameObject> ref(copy);
  copy->AddComponent<DontDestroy>();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(DontDestroy::Instance);
  EXPECT_TRUE(DontDestroy::Instance->gameObject().survivesSceneLoad());
}

// The back action in the full game scene.
class BackTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StartGame();
  }
  // Looks the instance up on each call, so it follows a reload that replaces the box.
  PopUp& popUp() { return *PopUp::Instance; }
  IncentivePopUp& incentive() { return *IncentivePopUp::Instance; }
  void BackKey() {
    zen::InputFeed::Back();
    Frame();
  }
};

TEST_F(BackTest, OnTheMenuItAsksWhetherToExit) {
  BackKey();
  Run(0.5f);
  ASSERT_TRUE(popUp().IsOpen());
  EXPECT_EQ(popUp().titleTextValue->text(), "");
  EXPECT_EQ(popUp().detailsTextValue->text(), "ARE YOU SURE YOU WANT TO EXIT??");
  EXPECT_EQ(popUp().submitTextValue->text(), "YES");
  EXPECT_EQ(popUp().cancelTextValue->text(), "NO");
  EXPECT_FALSE(Hittable("PlayButton"));  // the dimmed panel covers the page
  EXPECT_TRUE(Hittable("PopUpSubmit"));
  EXPECT_TRUE(Hittable("PopUpCancel"));
}

TEST_F(BackTest, CancellingTheExitPromptLeavesEverythingAsItWas) {
  BackKey();
  Run(0.5f);
  ASSERT_TRUE(Press("PopUpCancel"));
  Run(0.5f);
  EXPECT_FALSE(popUp().IsOpen());
  EXPECT_FALSE(popUp().canvas->gameObject().activeSelf());
  EXPECT_FALSE(zen::Application::isQuitRequested());
  EXPECT_TRUE(Hittable("PlayButton"));
  EXPECT_EQ(UI::Instance->currentPageName(), "Menu");
}

TEST_F(BackTest, ConfirmingTheExitPromptQuits) {
  BackKey();
  Run(0.5f);
  ASSERT_TRUE(Press("PopUpSubmit"));
  EXPECT_FALSE(zen::Application::isQuitRequested());  // after the box has closed
  Run(0.5f);
  EXPECT_TRUE(zen::Application::isQuitRequested());
}

TEST_F(BackTest, WithAPopupOpenItOnlyClosesThatPopup) {
  bool cancelled = false;
  // The cancel callback is there to be left uncalled: back closes the box without reporting a
  // choice. With both boxes open the first press closes this one, the second the incentive box,
  // and the third asks about exiting.
  popUp().Open("T", "D", "A", "B", true, nullptr, [&](bool) { cancelled = true; });
  incentive().Open("", "50 COINS!", "OK", false, nullptr);
  Run(0.5f);
  BackKey();
  Run(0.5f);
  EXPECT_FALSE(popUp().IsOpen());
  EXPECT_FALSE(cancelled);  // Close without a callback
  EXPECT_TRUE(incentive().IsOpen());
  BackKey();
  Run(0.5f);
  EXPECT_FALSE(incentive().IsOpen());
  EXPECT_FALSE(popUp().IsOpen());  // and no exit prompt yet
  BackKey();
  Run(0.5f);
  EXPECT_TRUE(popUp().IsOpen());
}

TEST_F(BackTest, DuringABattleItNeitherPromptsNorReloads) {
  GlobalData::isInGamePlay = true;
  int loads = 0;
  world.sceneLoaded.Add([&](int) { ++loads; });
  BackKey();
  // Longer than the 0.7 s a load needs and the 0.5 s a box needs to open, so either would have
  // shown by now.
  Run(1.5f);
  EXPECT_FALSE(popUp().IsOpen());
  EXPECT_EQ(loads, 0);
}

TEST_F(BackTest, OnTheShopPageItReloadsTheScene) {
  zen::GameObject* shop = zen::GameObject::Create("Shop", &world.templateRoot().transform());
  // Giving the prefab and the active page the same name puts the test on the shop page without
  // going through the menu.
  UI::Instance->purchasePrefab = shop;
  UI::Instance->currentActivePage->SetName("Shop");
  int loads = 0;
  world.sceneLoaded.Add([&](int) { ++loads; });
  BackKey();
  EXPECT_TRUE(Navigation::Instance->isLoading);
  Run(1.f);
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(PopUp::Instance->IsOpen());
  EXPECT_EQ(UI::Instance->currentPageName(), "Menu");
}

}  // namespace
