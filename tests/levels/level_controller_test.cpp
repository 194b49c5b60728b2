// Level choice, troop unlocks, the selection in the deploy bar, the new-troop notice and the
// level progress with its environment.
#include <limits>
#include <set>

#include "core/layers.h"
#include "economy/store_manager.h"
#include "levels/deployment_settings.h"
#include "levels/level_data.h"
#include "levels_fixture.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"

namespace {
int Item(int n) { return zen::Prefs::GetInt("item_" + std::to_string(n), 0); }
}  // namespace

class LevelControllerTest : public LevelsFixture {};

TEST_F(LevelControllerTest, StoredLevelBelowTheLastTemplateIsLoaded) {
  zen::Prefs::SetInt("Level_key", 3);
  StartGame();
  EXPECT_EQ(Levels().currentLevelName, "3");
  EXPECT_FALSE(Levels().isPlayingRandomLevel);
  EXPECT_EQ(LevelController::lastLevelIndex, 3);
  ASSERT_TRUE(Levels().currentLevelView);
  EXPECT_NE(zen::GameObject::Find("Level_3"), nullptr);
}

TEST_F(LevelControllerTest, PastTheLastTemplateARandomOneIsPlayedUnlessAnUndecidedBattleIsRetried) {
  struct Case {
    bool onRetry;
    int lastIndex;
    bool random;
  } cases[] = {{false, 0, true}, {true, 7, false}};
  for (const Case& c : cases) {
    zen::Prefs::SetInt("Level_key", 40);
    LevelController::onRetry = c.onRetry;
    LevelController::lastLevelIndex = c.lastIndex;
    StartGame();
    EXPECT_EQ(Levels().isPlayingRandomLevel, c.random);
    EXPECT_FALSE(LevelController::onRetry) << "the retry flag is cleared by the load";
    int loaded = std::stoi(Levels().currentLevelName);
    EXPECT_GE(loaded, 0);
    EXPECT_LT(loaded, Levels().maxLevel);
    if (!c.random) {
      EXPECT_EQ(loaded, c.lastIndex);
    }
    EXPECT_EQ(LevelController::lastLevelIndex, loaded);
  }
}

TEST_F(LevelControllerTest, TheRandomLevelIsEveryTemplateAlikeTheLastOneIncluded) {
  StartGame();
  const int templates = Levels().maxLevel;
  ASSERT_GT(templates, 1);
  std::vector<int> seen(size_t(templates), 0);
  const int draws = 100 * templates;
  for (int k = 0; k < draws; ++k) {
    const int i = Levels().RandomLevelIndex();
    ASSERT_GE(i, 0);
    ASSERT_LT(i, templates);
    ++seen[size_t(i)];
  }
  // About 100 draws each; below 50 or above 150 is more than five standard deviations off.
  for (int i = 0; i < templates; ++i) {
    EXPECT_GT(seen[size_t(i)], 50) << "template " << i << " of " << templates;
    EXPECT_LT(seen[size_t(i)], 150) << "template " << i << " of " << templates;
  }
}

TEST_F(LevelControllerTest, OnlyAWonBattleRaisesTheStoredLevel) {
  struct Case {
    bool win;
    int after;
  } cases[] = {{false, 3}, {true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win ? "victory" : "defeat");
    zen::Prefs::SetInt("Level_key", 3);
    StartPreGame();
    DrawStroke(Row(2));
    ASSERT_EQ(Players().selfPlayers.size(), 2u);
    ASSERT_TRUE(Press("GoButton"));
    Run(0.2f);
    auto kill = [](std::vector<zen::Ref<PlayerView>> side) {
      for (auto& u : side)
        if (u) u->Dead();
    };
    kill(c.win ? Players().opponentPlayerViews : Players().selfPlayers);
    ASSERT_TRUE(GlobalData::isGameOver);
    EXPECT_EQ(Hub().battleController->selfVictory, c.win);
    EXPECT_EQ(zen::Prefs::GetInt("Level_key"), c.after);
    // The other side dying after the end (bodies falling off the field) changes nothing.
    kill(c.win ? Players().selfPlayers : Players().opponentPlayerViews);
    Run(0.5f);
    EXPECT_EQ(zen::Prefs::GetInt("Level_key"), c.after);
  }
}

TEST_F(LevelControllerTest, TheArmySizePlusExtraIsTheTotalInk) {
  StartPreGame();  // level 0: three swordsmen and the default extra of one
  EXPECT_EQ(Levels().currentLevelView->opponentSize, 4);
  EXPECT_EQ(Drawing().totalAvailableInk, 4);
  EXPECT_EQ(int(Players().opponentPlayerViews.size()), 3);
  for (auto& u : Players().opponentPlayerViews) EXPECT_FALSE(u->self);
}

TEST_F(LevelControllerTest, ProgressUnlocksOnlyTheFirstEightTroops) {
  StartGame();
  int first = Item(1);
  EXPECT_GE(first, 1);
  StartGame();
  EXPECT_EQ(Item(1), first + 1) << "the first troop is unlocked again at every scene start";
  Levels().UnlockDeployButton(8);
  EXPECT_EQ(Item(9), 0);
  Levels().UnlockDeployButton(7);
  EXPECT_EQ(Item(8), 1);
  EXPECT_EQ(Levels().GetLastLockedDeployButtonIndex(), 1);
  EXPECT_EQ(Levels().GetLastUnlockedDeployButtonIndex(), 0);
  for (int n = 1; n <= int(Levels().buttons.size()); ++n)
    StoreManager::GiveProduct("item_" + std::to_string(n), 1);
  EXPECT_EQ(Levels().GetLastLockedDeployButtonIndex(), -1);
  EXPECT_EQ(Levels().GetLastUnlockedDeployButtonIndex(), -1);
}

TEST_F(LevelControllerTest, SelectingALockedButtonKeepsTheHighlight) {
  StartGame();
  ASSERT_TRUE(Button(0).selected->activeSelf());
  Levels().Select(&Button(3));
  EXPECT_TRUE(Button(0).selected->activeSelf());
  EXPECT_FALSE(Button(3).selected->activeSelf());
  EXPECT_EQ(Levels().selectedButton.get(), &Button(0));
  EXPECT_TRUE(Button(3).locked->activeSelf());
  EXPECT_FALSE(Button(3).maxInkText->gameObject().activeSelf());
  EXPECT_FALSE(Button(0).locked->activeSelf());
}

TEST_F(LevelControllerTest, TheNewTroopNoticeShowsOnceOnTheNewestButton) {
  zen::Prefs::SetInt("item_1", 1);
  zen::Prefs::SetInt("item_2", 1);
  zen::Prefs::SetInt("item_3", 1);
  StartGame();
  EXPECT_TRUE(Button(2).unlockNotificationRect->gameObject().activeSelf());
  EXPECT_FALSE(Button(1).unlockNotificationRect->gameObject().activeSelf());
  EXPECT_EQ(zen::Prefs::GetInt("KEY_NOTIFICATION_SHOWN2", 0), 1);
  StartGame();
  EXPECT_FALSE(Button(2).unlockNotificationRect->gameObject().activeSelf()) << "shown once only";

  // Button 0 never shows it, even as the newest unlocked one.
  zen::Prefs::OpenInMemory();
  StartGame();
  EXPECT_EQ(Levels().GetLastUnlockedDeployButtonIndex(), 0);
  EXPECT_FALSE(Button(0).unlockNotificationRect->gameObject().activeSelf());
  EXPECT_FALSE(zen::Prefs::HasKey("KEY_NOTIFICATION_SHOWN0"));
}

TEST_F(LevelControllerTest, EveryFifthLevelAdvancesTheEnvironment) {
  struct Case {
    int level, environment;
  } cases[] = {{4, 1}, {5, 0}, {9, 1}};
  for (const Case& c : cases) {
    zen::Prefs::SetInt("environemt", 0);
    zen::Prefs::SetInt("Level_key", c.level);
    StartGame();
    Levels().CheckUnlockLevel(true);
    EXPECT_EQ(zen::Prefs::GetInt("Level_key"), c.level + 1);
    EXPECT_EQ(zen::Prefs::GetInt("environemt"), c.environment) << "won level " << c.level;
  }
  // The environments cycle, and the night one takes the night camera colour.
  zen::Prefs::SetInt("environemt", 3);
  StartGame();
  auto& env = *Hub().environmentController.get();
  EXPECT_EQ(zen::Camera::main()->backgroundColor(), env.cameraNightColor);
  ASSERT_GE(env.maxEnvironment, 4);
  zen::Prefs::SetInt("environemt", env.maxEnvironment - 1);
  env.GetNextEnvironment(10);
  EXPECT_EQ(zen::Prefs::GetInt("environemt"), 0);
}

// Stored indices from an edited or damaged store: the game still loads a level and never counts
// past the largest integer into negative levels.
TEST_F(LevelControllerTest, StoredIndicesOutOfRangeStillPlayALevel) {
  struct Case {
    int stored;
    const char* loaded;  // null: a random template
    int afterWin;
  } cases[] = {{-5, "0", 1},
               {std::numeric_limits<int>::min(), "0", 1},
               {std::numeric_limits<int>::max(), nullptr, std::numeric_limits<int>::max()}};
  for (const Case& c : cases) {
    zen::Prefs::SetInt("Level_key", c.stored);
    zen::Prefs::SetInt("environemt", c.stored);
    StartGame();
    ASSERT_TRUE(Levels().currentLevelView) << "stored " << c.stored;
    if (c.loaded) {
      EXPECT_EQ(Levels().currentLevelName, c.loaded);
    }
    EXPECT_NE(zen::GameObject::Find("Environment_0"), nullptr) << "stored environment " << c.stored;
    Levels().CheckUnlockLevel(true);
    EXPECT_EQ(zen::Prefs::GetInt("Level_key"), c.afterWin) << "stored " << c.stored;
  }
}

// A level that gives a shop troop gives it when it is played as the current level, shows it
// unlocked with its notice, and gives nothing more on a replay or past the last level.
TEST_F(LevelControllerTest, ALevelGivesItsShopTroopWhenItIsPlayed) {
  int giver = -1, troop = -1;
  for (int i = 0; i < DeploymentSettings::Get().maxLevel && giver < 0; ++i) {
    LevelData level;
    ASSERT_TRUE(LevelData::Load(i, level)) << i;
    if (level.gives >= 0) giver = i, troop = level.gives;
  }
  if (giver < 0) GTEST_SKIP() << "no level gives a troop";
  for (int t = 0; t < troop; ++t) zen::Prefs::SetInt("item_" + std::to_string(t + 1), 1);
  zen::Prefs::SetInt("Level_key", 40000);  // a random replay gives nothing
  LevelController::lastLevelIndex = giver;
  LevelController::onRetry = true;  // ... and a retry past the end is not the first play either
  StartGame();
  ASSERT_EQ(Levels().currentLevelName, std::to_string(giver));
  EXPECT_EQ(Item(troop + 1), 0) << "a replay past the last level gives nothing";

  zen::Prefs::SetInt("Level_key", giver);
  StartGame();
  EXPECT_EQ(Item(troop + 1), 1);
  EXPECT_FALSE(Levels().IsLocked(Button(troop)));
  EXPECT_TRUE(Button(troop).unlockNotificationRect->gameObject().activeSelf()) << "the new-troop notice";
  StartGame();
  EXPECT_EQ(Item(troop + 1), 1) << "given once";
}

// The rivers and chasms of the shipped levels stand where their level puts them: deadly over their
// middle, harmless on the banks, and no walkable ground inside them, so units walk round.
TEST_F(LevelControllerTest, ALevelsDeadZonesAreDeadlyInsideAndWalkedRound) {
  std::set<std::string> kinds;
  for (int i = 0; i < DeploymentSettings::Get().maxLevel; ++i) {
    LevelData level;
    ASSERT_TRUE(LevelData::Load(i, level)) << i;
    if (level.deadZones.empty() || kinds.count(level.deadZones[0].kind)) continue;
    kinds.insert(level.deadZones[0].kind);
    zen::Prefs::SetInt("Level_key", i);
    StartGame();
    for (const LevelDeadZone& d : level.deadZones) {
      const zen::Vec3 c{d.x, 0, d.z + LevelData::ROOT_Z};
      auto deadly = [](zen::Vec3 p) {
        zen::RaycastHit hit;
        return zen::Physics::Raycast(p + zen::Vec3{0, 5, 0}, {0, -1, 0}, hit, 10, 1 << Layers::DEAD,
                                     zen::QueryTriggerInteraction::Collide);
      };
      EXPECT_TRUE(deadly(c)) << "level " << i << ": the middle of the " << d.kind << " at " << c.x << ", "
                             << c.z;
      const bool alongX = d.width >= d.depth;
      const zen::Vec3 bank =
          alongX ? zen::Vec3{c.x, 0, c.z + d.depth * 0.5f + 1} : zen::Vec3{c.x + d.width * 0.5f + 1, 0, c.z};
      if (std::abs(bank.x) < DeploymentSettings::Get().fieldHalfSize - 1) {
        EXPECT_FALSE(deadly(bank)) << "level " << i << ": its bank";
      }
      // A straight walk across it stops at its edge.
      const zen::Vec3 across =
          alongX ? zen::Vec3{0, 0, d.depth * 0.5f + 1.5f} : zen::Vec3{d.width * 0.5f + 1.5f, 0, 0};
      zen::NavMeshHit stop;
      zen::NavMeshHit from;
      if (zen::NavMesh::SamplePosition(c - across, 1.0f, from)) {
        EXPECT_TRUE(zen::NavMesh::Raycast(from.position, c + across, stop))
            << "level " << i << ": a unit walks straight across the " << d.kind;
      }
    }
  }
  EXPECT_EQ(kinds.size(), 2u) << "a river and a chasm are both shipped";
}
