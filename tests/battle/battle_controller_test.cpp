// Target choice along x with free enemies first, and the single decision of the battle.
#include <string>

#include "battle_fixture.h"

namespace battle_test {
namespace {

// One enemy of a case: its place on the x axis, whether it is already engaged, and whether it is
// dead.
struct EnemySetup {
  float x;
  bool busy;
  bool dead;
};

struct TargetCase {
  const char* name;
  std::vector<EnemySetup> enemies;
  int expected;  // index into enemies, -1 for none
};

class TargetChoice : public BattleFixture, public ::testing::WithParamInterface<TargetCase> {};

// The searching unit stands at x 0, so an enemy's distance is simply the absolute value of its x.
TEST_P(TargetChoice, PicksTheNearestFreeEnemyAlongX) {
  const TargetCase& c = GetParam();
  PlayerView* me = Unit(true, {0, 0, 0});
  // Serves only as the opponent that busy enemies are engaged with. It is on the searcher's own
  // side, so it is no candidate itself.
  PlayerView* somebody = Unit(true, {50, 0, 0});
  std::vector<PlayerView*> enemies;
  for (const EnemySetup& e : c.enemies) {
    // Far along z: only the lane (x) counts.
    PlayerView* u = Unit(false, {e.x, 0, 40 + 10 * float(enemies.size())});
    if (e.busy) u->engagedWith = somebody;
    u->isDead = e.dead;
    enemies.push_back(u);
  }
  PlayerView* got = battle->GetClosestOpponent(*me);
  PlayerView* want = c.expected < 0 ? nullptr : enemies[c.expected];
  EXPECT_EQ(got, want);
}

// In the tie both enemies are 3 away, so list order decides. In the case with a dead engaged enemy
// nobody is free, so the search falls back to engaged ones, yet still skips the corpse at 1 and
// takes the living one at 2. Distances of 201 and 250 both lie outside the search range.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetChoice,
    ::testing::Values(TargetCase{"FreeBeatsNearerBusy", {{0.5f, true, false}, {5, false, false}}, 1},
                      TargetCase{"AllBusyTakesNearest", {{0.5f, true, false}, {5, true, false}}, 0},
                      TargetCase{"TieGoesToTheFirstInList", {{-3, false, false}, {3, false, false}}, 0},
                      TargetCase{"DeadAreSkipped", {{0, false, true}, {7, false, false}}, 1},
                      TargetCase{"DeadCountAsBusyWhenEngaged", {{1, true, true}, {2, true, false}}, 1},
                      TargetCase{"BeyondTwoHundredNone", {{201, false, false}, {-250, false, false}}, -1},
                      TargetCase{"NoEnemies", {}, -1}),
    [](const ::testing::TestParamInfo<TargetCase>& i) { return std::string(i.param.name); });

// The comrade at x 1 is nearer than the player's unit at x 4, so a search that mixed the sides
// would return the wrong one.
TEST_F(BattleFixture, EnemiesOfAnOpposingUnitAreThePlayersUnits) {
  PlayerView* enemyUnit = Unit(false, {0, 0, 30});
  Unit(false, {1, 0, 30});  // its comrade is no candidate
  PlayerView* own = Unit(true, {4, 0, 0});
  EXPECT_EQ(battle->GetClosestOpponent(*enemyUnit), own);
}

TEST_F(BattleFixture, EveryoneEngagedCountsDeadUnitsAndIsTrueWhenEmpty) {
  std::vector<zen::Ref<PlayerView>> none;
  EXPECT_TRUE(BattleController::IsEveryoneEngaged(none));
  PlayerView* target = Unit(true, {});
  PlayerView* a = Unit(false, {});
  PlayerView* b = Unit(false, {});
  a->engagedWith = target;
  // Only one of the two enemies is engaged here, which is enough to make the answer false.
  EXPECT_FALSE(BattleController::IsEveryoneEngaged(players->opponentPlayerViews));
  b->engagedWith = target;
  b->isDead = true;
  EXPECT_TRUE(BattleController::IsEveryoneEngaged(players->opponentPlayerViews));
}

class Decision : public BattleFixture {
 protected:
  // Subscribes after the base constructor has cleared the event, so the handler stays registered.
  // It copies the victory flag while the event is being raised, which shows that the flag is set
  // before subscribers run.
  Decision() {
    BattleController::OnVictory.Add([this] {
      ++raised;
      victoryAtRaise = battle->selfVictory;
    });
  }
  int raised = 0;
  bool victoryAtRaise = false;
};

TEST_F(Decision, LastEnemyDyingWinsOnce) {
  Unit(true, {});
  PlayerView* e1 = Unit(false, {0, 0, 10});
  PlayerView* e2 = Unit(false, {1, 0, 10});
  StartBattle();
  e1->Dead();
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(LevelController::onRetry);
  // The second death empties the enemy list and brings the decision. The two deaths together take
  // the score from 0 to 20.
  e2->Dead();
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(victoryAtRaise);
  EXPECT_TRUE(GlobalData::isGameOver);
  EXPECT_FALSE(LevelController::onRetry);
  EXPECT_TRUE(players->opponentPlayerViews.empty());
  EXPECT_EQ(ScoreManager::score, 20);
}

TEST_F(Decision, LastOwnUnitDyingLosesAndLaterDeathsRaiseNothing) {
  PlayerView* own = Unit(true, {});
  PlayerView* enemy = Unit(false, {0, 0, 10});
  StartBattle();
  own->Dead();
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(victoryAtRaise);
  EXPECT_EQ(ScoreManager::score, 0);  // own losses score nothing
  // A corpse falling off the field later empties the other side too: no second event, but the
  // decision flag follows the last check.
  enemy->Dead();
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(battle->selfVictory);
}

// No unit is created, so both lists are empty, and the empty enemy side takes precedence over the
// empty own side.
TEST_F(Decision, BothSidesEmptyIsAVictory) {
  battle->CheckVictory();
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(victoryAtRaise);
}

TEST_F(Decision, WithoutSubscribersNothingIsDecided) {
  // Also drops the handler added by the fixture. The check then still updates the victory flag but
  // leaves the game-over flag alone.
  BattleController::OnVictory.Clear();
  battle->CheckVictory();
  EXPECT_FALSE(GlobalData::isGameOver);
  EXPECT_TRUE(battle->selfVictory);
}

}  // namespace
}  // namespace battle_test
