// The in-game display: its phases, the deploy bar's position, the hints of the first level and
// the ink video button shown once per pre-game phase.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "levels_fixture.h"

class InGameDisplayTest : public LevelsFixture {};

TEST_F(InGameDisplayTest, TheDeployBarKeepsTheChosenButtonInView) {
  StartGame();
  struct Case {
    int index;
    float x;
  } cases[] = {{0, 0}, {3, 0}, {4, -100}, {5, -200}, {7, -400}};
  for (const Case& c : cases) {
    Display().SetDeployButtonsHolder(c.index);
    EXPECT_FLOAT_EQ(Display().deployButtonsHolderRect->anchoredPosition().x, c.x) << c.index;
  }
}

TEST_F(InGameDisplayTest, DraggingTheDeployBarStopsAtItsFirstAndLastButtons) {
  StartPreGame();
  const int last = int(Levels().buttons.size()) - 1;
  ASSERT_GT(last, 4);
  auto drag = [&](float dx) {
    zen::Vec2 from = Button(0).GetComponent<zen::RectTransform>()->screenCenter();
    from.x = 360;  // the bar's middle, on a button or between two
    zen::InputFeed::PointerDown(from.x, from.y);
    Frame();
    for (int i = 1; i <= 10; ++i) {
      zen::InputFeed::PointerMove(from.x + dx * float(i) / 10, from.y);
      Frame();
    }
    zen::InputFeed::PointerUp(from.x + dx, from.y);
    Frame();
  };
  std::string lastName = "DeployButton_" + std::to_string(last);
  drag(-4000);
  EXPECT_FLOAT_EQ(Display().deployButtonsHolderRect->anchoredPosition().x, 300.f - 100.f * float(last));
  EXPECT_TRUE(Hittable(lastName)) << "a drag past the end leaves the last button in view";
  drag(4000);
  EXPECT_FLOAT_EQ(Display().deployButtonsHolderRect->anchoredPosition().x, 0.f);
  EXPECT_TRUE(Hittable("DeployButton_0"));
  EXPECT_FALSE(Hittable(lastName));
}

TEST_F(InGameDisplayTest, PlayBringsTheDeployBarAndTheFirstLevelsHints) {
  StartGame();
  EXPECT_FALSE(Hittable("GoButton"));
  ASSERT_TRUE(Press("PlayButton"));
  Run(0.3f);
  EXPECT_TRUE(Hittable("GoButton"));
  EXPECT_TRUE(Hittable("DeployButton_0"));
  EXPECT_FALSE(Hittable("PlayButton")) << "the menu page has left";
  EXPECT_TRUE(Display().line->activeSelf());
  EXPECT_TRUE(Display().step1tutorial->activeSelf());
  DrawStroke({{0, 0, -1}});
  EXPECT_FALSE(Display().step1tutorial->activeSelf());
  EXPECT_TRUE(Display().step2tutorial->activeSelf());
  ASSERT_TRUE(Press("GoButton"));
  EXPECT_FALSE(Display().step2tutorial->activeSelf());
  EXPECT_FALSE(Display().line->activeSelf());
  Frame();
  EXPECT_FALSE(Hittable("UndoButton"));
}

TEST_F(InGameDisplayTest, LaterLevelsShowNoHints) {
  zen::Prefs::SetInt("Level_key", 2);
  StartPreGame();
  DrawStroke({{0, 0, -1}});
  EXPECT_FALSE(Display().step1tutorial->activeSelf());
  EXPECT_FALSE(Display().step2tutorial->activeSelf());
}

TEST_F(InGameDisplayTest, TheInkVideoButtonShowsOncePerPreGamePhase) {
  StartPreGame();
  DrawStroke(Row(4));
  Frame();
  EXPECT_TRUE(Display().inkVideoButton->gameObject().activeSelf());
  Display().HideVideoInkButton();
  DrawStroke({{0, 0, -1.5f}});
  Frame();
  EXPECT_FALSE(Display().inkVideoButton->gameObject().activeSelf()) << "once per pre-game phase";
  Display().LoadPreGameUI();
  Display().ShowVideoInkButton();
  EXPECT_TRUE(Display().inkVideoButton->gameObject().activeSelf());
}

// On the first level, once its ink is spent, the video offer and "NOW PRESS GO!" are up together
// with the drawing buttons: none covers another, on a common, a tall and a taller phone screen
// (the taller the screen, the narrower the canvas).
TEST_F(InGameDisplayTest, TheVideoOfferAndTheGoHintStandClearOfEachOtherAndOfTheButtons) {
  for (int height : {960, 1170, 1280}) {
    zen::Screen::SetSize(540, height);
    SCOPED_TRACE("540x" + std::to_string(height));
    StartPreGame();
    DrawStroke(Row(4));
    Frame();
    ASSERT_TRUE(Display().inkVideoButton->gameObject().activeSelf());
    ASSERT_TRUE(Display().step2tutorial->activeSelf());
    std::vector<std::pair<std::string, zen::UiRect>> shown;
    for (const char* name : {"InkVideoButton", "Step2Tutorial", "GoButton", "UndoButton", "ClearButton"}) {
      zen::Transform* t = Display().transform().FindDeep(name);
      ASSERT_NE(t, nullptr) << name;
      zen::Vec3 c[4];
      t->gameObject().GetComponent<zen::RectTransform>()->GetWorldCorners(c);
      shown.push_back({name, {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y}});
      const zen::UiRect& r = shown.back().second;
      EXPECT_TRUE(r.xMin() >= 0 && r.xMax() <= 540 && r.yMin() >= 0 && r.yMax() <= float(height))
          << name << " is on the screen";
    }
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const zen::UiRect &a = shown[i].second, &b = shown[j].second;
        const bool apart =
            a.xMax() <= b.xMin() || b.xMax() <= a.xMin() || a.yMax() <= b.yMin() || b.yMax() <= a.yMin();
        EXPECT_TRUE(apart) << shown[i].first << " overlaps " << shown[j].first << ": x " << a.xMin() << ".."
                           << a.xMax() << " and " << b.xMin() << ".." << b.xMax();
      }
  }
}

TEST_F(InGameDisplayTest, GameOverComesOneSecondAfterTheBattleEnds) {
  StartPreGame();
  BattleController::OnVictory.Invoke();
  Run(0.9f);
  EXPECT_FALSE(Display().anim->GetCurrentStateInfo().IsName("GameOver"));
  Run(0.2f);
  EXPECT_TRUE(Display().anim->GetCurrentStateInfo().IsName("GameOver"));
}

// The blow that decides a battle plays in slow motion: game time runs well behind real time for
// a moment, eases back to full speed, and the game-over screen still comes one real second after
// the end, so the slow motion never holds it back.
TEST_F(InGameDisplayTest, TheDecidingBlowPlaysInSlowMotionWithoutHoldingBackTheGameOver) {
  for (bool win : {true, false}) {
    SCOPED_TRACE(win ? "victory" : "defeat");
    zen::Prefs::SetInt("Level_key", 3);
    StartPreGame();
    DrawStroke(Row(2));
    ASSERT_TRUE(Press("GoButton"));
    Run(0.2f);
    ASSERT_EQ(zen::Time::timeScale(), 1.f);
    // A copy: each death takes the unit out of its side's list.
    std::vector<zen::Ref<PlayerView>> side = win ? Players().opponentPlayerViews : Players().selfPlayers;
    for (auto& u : side)
      if (u) u->Dead();
    ASSERT_TRUE(GlobalData::isGameOver);
    const float game0 = zen::Time::time(), real0 = zen::Time::unscaledTime();
    float slowest = 1, shown = -1, fullSpeedAgain = -1;
    while (zen::Time::unscaledTime() - real0 < 1.5f) {
      Frame();
      const float real = zen::Time::unscaledTime() - real0;
      slowest = std::min(slowest, zen::Time::timeScale());
      if (fullSpeedAgain < 0 && slowest < 1 && zen::Time::timeScale() == 1.f) fullSpeedAgain = real;
      if (real <= 0.5f) {
        EXPECT_LT(zen::Time::time() - game0, 0.5f * real + 0.05f) << "at " << real << " s";
      }
      if (shown < 0 && Display().anim->GetCurrentStateInfo().IsName("GameOver")) shown = real;
    }
    EXPECT_NEAR(slowest, 0.2f, 0.02f);
    EXPECT_GT(fullSpeedAgain, 0.5f);
    EXPECT_LE(fullSpeedAgain, 1.0f) << "full speed again before the game-over screen";
    EXPECT_NEAR(shown, 1.0f, 2 * kFrame) << "the game-over screen one real second after the end";
  }
}

// Leaving mid-way (home, retry) leaves the clock at full speed in the next scene.
TEST_F(InGameDisplayTest, ASceneLoadedDuringTheSlowMotionRunsAtFullSpeed) {
  zen::Prefs::SetInt("Level_key", 3);
  StartPreGame();
  DrawStroke(Row(2));
  ASSERT_TRUE(Press("GoButton"));
  Run(0.2f);
  std::vector<zen::Ref<PlayerView>> enemies = Players().opponentPlayerViews;
  for (auto& u : enemies)
    if (u) u->Dead();
  Run(0.3f);
  ASSERT_LT(zen::Time::timeScale(), 0.5f);
  StartGame();
  EXPECT_EQ(zen::Time::timeScale(), 1.f);
  Run(1.0f);
  EXPECT_EQ(zen::Time::timeScale(), 1.f);
}

TEST_F(InGameDisplayTest, ALockedShopTroopOpensTheShop) {
  StartPreGame();
  int opened = 0;
  UIButton::openShop = [&] { ++opened; };
  UIButton ops;
  ops.Draw(&Button(2));
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(zen::Log::Contains("NOT UNLOCKED YET!"));
  ops.Draw(&Button(9));
  EXPECT_EQ(opened, 1);
  // An unlocked button with no ink neither selects nor arms.
  Button(0).currentInk = 0;
  Drawing().startDrawing = false;
  Levels().Select(nullptr);  // hides every highlight
  ops.Draw(&Button(0));
  EXPECT_FALSE(Drawing().startDrawing);
  EXPECT_FALSE(Button(0).selected->activeSelf());
}
