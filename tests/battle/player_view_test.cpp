// The unit core: the once-per-second target search, death by the test switch, by falling off the
// field and by losing life, and the end of the battle for the units.
#include "battle_fixture.h"

namespace battle_test {
namespace {

TEST_F(BattleFixture, TriggerDeadKillsInTheNextFrameAndTheUnitLeavesItsList) {
  PlayerView* own = Unit(true, {});
  PlayerView* enemy = Unit(false, {0, 0, 10});
  Unit(false, {2, 0, 10});
  Frame();
  enemy->triggerDead = true;
  EXPECT_FALSE(enemy->isDead);
  Frame();
  EXPECT_TRUE(enemy->isDead);
  EXPECT_FALSE(enemy->triggerDead);
  ASSERT_EQ(players->opponentPlayerViews.size(), 1u);
  EXPECT_NE(players->opponentPlayerViews[0].get(), enemy);
  own->triggerDead = true;
  Frame();
  EXPECT_TRUE(players->selfPlayers.empty());
}

TEST_F(BattleFixture, AUnitFallingBelowTheFieldDiesAndCountsAsKilled) {
  Unit(true, {});
  PlayerView* falling = Unit(false, {0, 0, 10}, /*body=*/true);
  Unit(false, {3, 0, 10});
  int frames = 0;
  while (!falling->isDead && frames < 300) {
    Frame();
    ++frames;
    if (!falling->isDead) EXPECT_GE(falling->rb->position().y, PlayerView::FALL_DEATH_Y - 0.5f);
  }
  ASSERT_TRUE(falling->isDead);
  EXPECT_LT(falling->rb->position().y, PlayerView::FALL_DEATH_Y);
  EXPECT_EQ(ScoreManager::score, 10);
  EXPECT_EQ(players->opponentPlayerViews.size(), 1u);
}

TEST_F(BattleFixture, LifeRunsOutAtZeroAndADeadUnitLosesNoMore) {
  PlayerView* u = Unit(false, {0, 0, 10});
  Unit(false, {1, 0, 10});
  Unit(true, {});
  u->ReduceLife(60);
  EXPECT_FALSE(u->isDead);
  u->ReduceLife(40);
  EXPECT_TRUE(u->isDead);
  EXPECT_FLOAT_EQ(u->hp, 0);
  u->ReduceLife(40);
  EXPECT_FLOAT_EQ(u->hp, 0);
  EXPECT_EQ(ScoreManager::score, 10);  // one death, counted once
}

TEST_F(BattleFixture, TargetSearchStartsInTheFirstBattleFrameAndRepeatsEverySecond) {
  PlayerView* own = Unit(true, {0, 0, 0});
  PlayerView* first = Unit(false, {1, 0, 20});
  Frame();
  EXPECT_FALSE(own->engagedWith);  // no search before the battle
  StartBattle();
  Frame();
  EXPECT_EQ(own->engagedWith.get(), first);

  // A dead target is replaced only at the next search, about a second later.
  PlayerView* second = Unit(false, {4, 0, 20});
  first->isDead = true;
  Run(0.5f);
  EXPECT_EQ(own->engagedWith.get(), first);
  Run(0.6f);
  EXPECT_EQ(own->engagedWith.get(), second);
}

TEST_F(BattleFixture, AFarTargetGivesWayToAnEnemyCloseBy) {
  PlayerView* own = Unit(true, {0, 0, 0});
  PlayerView* far = Unit(false, {0, 0, 20});
  StartBattle();
  Frame();
  ASSERT_EQ(own->engagedWith.get(), far);
  PlayerView* close = Unit(false, {2, 0, 2});  // 2.8 away, but farther along x than the target
  Run(1.1f);
  EXPECT_EQ(own->engagedWith.get(), close);
  // A target within 10 is kept even when another enemy comes closer.
  Unit(false, {0.5f, 0, 0.5f});
  Run(1.1f);
  EXPECT_EQ(own->engagedWith.get(), close);
}

TEST_F(BattleFixture, VictoryStopsEveryUnitFromAttacking) {
  PlayerView* own = Unit(true, {});
  PlayerView* enemy = Unit(false, {0, 0, 10});
  StartBattle();
  Frame();
  EXPECT_TRUE(own->isToAttack);
  EXPECT_EQ(own->engagedWith.get(), enemy);
  enemy->triggerDead = true;
  Frame();
  EXPECT_TRUE(GlobalData::isGameOver);
  EXPECT_FALSE(own->isToAttack);
  EXPECT_TRUE(own->isToMove);
  // The search no longer runs: the dead target stays until the scene ends.
  Run(1.5f);
  EXPECT_EQ(own->engagedWith.get(), enemy);
}

TEST_F(BattleFixture, TheHittingWindowClosesItselfAfterASecond) {
  PlayerView* own = Unit(true, {});
  Unit(false, {0, 0, 10});
  StartBattle();
  own->isHitting = true;
  Run(0.9f);
  EXPECT_TRUE(own->isHitting);
  Run(0.3f);
  EXPECT_FALSE(own->isHitting);
}

}  // namespace
}  // namespace battle_test
