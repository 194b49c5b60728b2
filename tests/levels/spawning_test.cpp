// Spawn steps with undo and clear: the ink goes back to the button each stroke was drawn with, the
// units leave the list, and the templates are loaded once per troop type.
#include "levels_fixture.h"

// Two unlocked troops let the tests draw with different buttons, and the larger ink total leaves
// room for several strokes.
class SpawningTest : public LevelsFixture {
 protected:
  // The base set-up comes first because it provides the fresh settings store these values go into.
  // They must be stored before StartPreGame, which loads the level from them.
  void SetUp() override {
    LevelsFixture::SetUp();
    zen::Prefs::SetInt("item_2", 1);     // archers unlocked as well
    zen::Prefs::SetInt("Level_key", 4);  // 15 ink in total
  }
};

// Strokes of 7 and 3 points place ten units and use 10 of the 15 ink. Undo takes them back last
// first, so the 3 return to button 1 before the 7 return to button 0.
TEST_F(SpawningTest, UndoGivesEachStrokesInkBackToItsButton) {
  StartPreGame();
  ASSERT_EQ(Levels().selectedButton.get(), &Button(1)) << "the newest unlocked troop is chosen first";
  ASSERT_TRUE(Choose(0));
  DrawStroke(Row(7, -2.5f));
  ASSERT_TRUE(Choose(1));
  EXPECT_EQ(Levels().selectedButton.get(), &Button(1));
  DrawStroke(Row(3, -0.5f));
  ASSERT_EQ(Players().selfPlayers.size(), 10u);
  ASSERT_EQ(Button(0).currentInk, Button(0).maxInk - 7);
  ASSERT_EQ(Button(1).currentInk, Button(1).maxInk - 3);
  EXPECT_EQ(Drawing().totalInkUsed, 10);

  // Taken after both strokes, so the check below measures just the refund of 3 and does not depend
  // on how the budget was worked out.
  float budget = Drawing().currentUnitMaxInk;
  ASSERT_TRUE(Press("UndoButton"));
  EXPECT_EQ(Button(1).currentInk, Button(1).maxInk);
  EXPECT_EQ(Button(0).currentInk, Button(0).maxInk - 7);
  EXPECT_EQ(Players().selfPlayers.size(), 7u);
  EXPECT_EQ(Drawing().totalInkUsed, 7);
  EXPECT_FLOAT_EQ(Drawing().currentUnitMaxInk, budget + 3) << "the refund joins the stroke budget";
  // The lists and ink are checked straight after the press, but the scene is counted after a short
  // run, which gives removed units time to leave it.
  Run(0.1f);
  EXPECT_EQ(zen::FindObjectsOfType<PlayerView>().size(), 7u + Players().opponentPlayerViews.size());

  ASSERT_TRUE(Press("UndoButton"));
  EXPECT_EQ(Button(0).currentInk, Button(0).maxInk);
  EXPECT_TRUE(Players().selfPlayers.empty());
  EXPECT_EQ(Drawing().totalInkUsed, 0);
  // Undo needs a stroke's units, button and ink together, so the three records must empty
  // together; a leftover entry would pair a later stroke with the wrong button or amount.
  EXPECT_TRUE(Players().steps.empty());
  EXPECT_TRUE(Players().buttons.empty());
  EXPECT_TRUE(Players().inkUsed.empty());

  // With nothing left to undo, drawing is only armed again.
  Drawing().startDrawing = false;
  ASSERT_TRUE(Press("UndoButton"));
  EXPECT_TRUE(Drawing().startDrawing);
  EXPECT_EQ(Drawing().totalInkUsed, 0);
}

// Both strokes cost 3, so the amount cannot tell them apart; the refund has to follow the button
// recorded with the stroke.
TEST_F(SpawningTest, EqualStrokesWithDifferentButtonsUndoInOrder) {
  StartPreGame();
  ASSERT_TRUE(Choose(0));
  DrawStroke(Row(3, -2.5f));
  ASSERT_TRUE(Choose(1));
  DrawStroke(Row(3, -0.5f));
  Players().Undo();
  EXPECT_EQ(Button(1).currentInk, Button(1).maxInk);
  EXPECT_EQ(Button(0).currentInk, Button(0).maxInk - 3);
  Players().Undo();
  EXPECT_EQ(Button(0).currentInk, Button(0).maxInk);
}

// Button 0 pays for two strokes, 4 + 2, and button 1 for one of 3, so a clear that took back just
// the last stroke would leave button 0 short.
TEST_F(SpawningTest, ClearRestoresEveryButtonAndTheTotal) {
  StartPreGame();
  ASSERT_TRUE(Choose(0));
  DrawStroke(Row(4, -2.5f));
  DrawStroke(Row(2, -1.5f));
  ASSERT_TRUE(Choose(1));
  DrawStroke(Row(3, -0.5f));
  ASSERT_TRUE(Press("ClearButton"));
  EXPECT_EQ(Button(0).currentInk, Button(0).maxInk);
  EXPECT_EQ(Button(1).currentInk, Button(1).maxInk);
  EXPECT_EQ(Drawing().totalInkUsed, 0);
  // Button 1 is still selected, so the stroke budget returns to its full ink, not to that of
  // button 0.
  EXPECT_FLOAT_EQ(Drawing().currentUnitMaxInk, float(Button(1).maxInk));
  EXPECT_TRUE(Players().selfPlayers.empty());
  EXPECT_TRUE(Players().steps.empty());
  EXPECT_TRUE(Drawing().startDrawing);
  EXPECT_FLOAT_EQ(Drawing().totalInkFill->fillAmount, 0);
}

TEST_F(SpawningTest, ATemplateIsLoadedOncePerTroopType) {
  StartPreGame();
  // This first call loads the template. The two strokes with the same troop must then reuse it,
  // which the equal pointer and the single entry show.
  zen::GameObject* first = Players().GetPrefab(0);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(Choose(0));
  DrawStroke(Row(3, -2.5f));
  DrawStroke(Row(3, -1));
  EXPECT_EQ(Players().GetPrefab(0), first);
  EXPECT_EQ(Players().loadedPrefabs.size(), 1u);
}

// The search covers the side opposite to the unit passed in, so the same call serves both armies.
// The ranges of 100 and 1 lie on either side of the real gap.
TEST_F(SpawningTest, AClosePlayerIsFoundAmongTheOtherSidesLivingUnits) {
  StartPreGame();
  DrawStroke({{0, 0, -1}});
  PlayerView& mine = *Players().selfPlayers[0].get();
  PlayerView& theirs = *Players().opponentPlayerViews[0].get();
  EXPECT_EQ(Players().CheckIfOpponentIsClose(theirs, 100), &mine);
  EXPECT_EQ(Players().CheckIfOpponentIsClose(theirs, 1), nullptr);
  // Setting the flag directly leaves out the rest of a death, so the unit is skipped because of
  // the flag alone. The last check shows that a searcher's own flag does not stop its search.
  mine.isDead = true;
  EXPECT_EQ(Players().CheckIfOpponentIsClose(theirs, 100), nullptr);
  EXPECT_NE(Players().CheckIfOpponentIsClose(mine, 100), nullptr);
}

// The first press is accepted by the button but must change no state and raise no event. One drawn
// point gives one unit, which is enough for the second press to start the battle.
TEST_F(SpawningTest, GoStartsTheBattleOnlyWithOwnUnits) {
  StartPreGame();
  int raised = 0;
  auto c = GameController::OnGameStart.Add([&] { ++raised; });
  ASSERT_TRUE(Press("GoButton"));
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(GlobalData::isInPreGame);
  EXPECT_FALSE(GlobalData::isInGamePlay);
  DrawStroke({{0, 0, -1}});
  ASSERT_TRUE(Press("GoButton"));
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(GlobalData::isInPreGame);
  EXPECT_TRUE(GlobalData::isInGamePlay);
  EXPECT_FALSE(Drawing().startDrawing);
  EXPECT_EQ(Levels().playersBeforeGame, 1);
  // The listener holds a reference to the local counter, so it must be gone before the test
  // returns.
  GameController::OnGameStart.Remove(c);
}
