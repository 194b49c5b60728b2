// The in-game display: its phases, the deploy bar's position, the hints of the first level and
// the ink video button shown once per pre-game phase.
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

TEST_F(InGameDisplayTest, GameOverComesOneSecondAfterTheBattleEnds) {
  StartPreGame();
  BattleController::OnVictory.Invoke();
  Run(0.9f);
  EXPECT_FALSE(Display().anim->GetCurrentStateInfo().IsName("GameOver"));
  Run(0.2f);
  EXPECT_TRUE(Display().anim->GetCurrentStateInfo().IsName("GameOver"));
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
