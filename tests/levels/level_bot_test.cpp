// The level bot's parts: the stored solution's data checks, the unlock and scenery rules it reads,
// and its battles, which must give the same outcome for the same drawing and seed in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "battle/troop_roster_data.h"
#include "levels/deployment_settings.h"
#include "levels/environment_controller.h"
#include "levels/level_data.h"
#include "levels/level_solution.h"
#include "levels/troop_unlocks.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"
#include "scene/level_battles.h"
#include "scene/level_solver.h"

namespace {

int Troops() { return int(TroopRosterData::Get().troops.size()); }

}  // namespace

TEST(LevelSolutionTest, StoredTextReadsBackAsTheSameDrawing) {
  LevelSolution s;
  s.level = 7;
  s.seed = (uint64_t(1) << 53) - 3;
  s.troops = {0, 1, 2};
  s.winShare = 0.3125;
  s.samples = 16;
  s.ownAlive = 4;
  s.seconds = 31.25;
  s.strokes = {{2, {{-3.14159f, -6.5f}, {-2.2f, -6.5f}}}, {0, {{4.005f, -1}}}};
  LevelSolution back;
  ASSERT_TRUE(LevelSolution::Parse(s.ToJson(), "7.solution.json", Troops(), back)) << s.ToJson();
  EXPECT_EQ(back.level, 7);
  EXPECT_EQ(back.seed, s.seed) << "seeds keep every bit up to 2^53";
  EXPECT_EQ(back.troops, s.troops);
  EXPECT_DOUBLE_EQ(back.winShare, 0.313);
  ASSERT_EQ(back.strokes.size(), 2u);
  EXPECT_EQ(back.strokes[0].troop, 2);
  // Points are stored to the centimetre: what the bot plays must be what it stores.
  EXPECT_FLOAT_EQ(back.strokes[0].points[0].x, -3.14f);
  EXPECT_FLOAT_EQ(back.strokes[1].points[0].x, 4.01f);
  EXPECT_EQ(back.PointCount(), 3);
  EXPECT_EQ(LevelSolution::PathOf(12), "Prefabs/Levels/12.solution.json");
}

TEST(LevelSolutionTest, BadDataNamesTheFileAndTheField) {
  const std::string far = std::to_string(DeploymentSettings::Get().fieldHalfSize + 1);
  const std::string tooMany = std::to_string(Troops());
  std::string manyPoints;
  for (int i = 0; i <= LevelSolution::MAX_POINTS; ++i) manyPoints += (i ? ",[0,-1]" : "[0,-1]");
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {R"([1])", "s.json: not a JSON object"},
      {R"({"seed": 1, "strokes": [{"troop": 0, "points": [[0, -1]]}]})", "s.json: level: is missing"},
      {R"({"level": -1, "seed": 1, "strokes": [{"troop": 0, "points": [[0, -1]]}]})", "s.json: level"},
      {R"({"level": 1, "seed": -5, "strokes": [{"troop": 0, "points": [[0, -1]]}]})", "s.json: seed"},
      {R"({"level": 1, "seed": 1e300, "strokes": [{"troop": 0, "points": [[0, -1]]}]})", "s.json: seed"},
      {R"({"level": 1, "seed": 1, "strokes": []})", "s.json: strokes: must not be empty"},
      {R"({"level": 1, "seed": 1, "strokes": [{"troop": )" + tooMany + R"(, "points": [[0, -1]]}]})",
       "s.json: strokes[0].troop"},
      {R"({"level": 1, "seed": 1, "strokes": [{"troop": 0, "points": [[)" + far + R"(, -1]]}]})",
       "s.json: strokes[0].points[0]"},
      {R"({"level": 1, "seed": 1, "strokes": [{"troop": 0, "points": []}]})",
       "s.json: strokes[0].points: must not be empty"},
      {R"({"level": 1, "seed": 1, "strokes": [{"troop": 0, "points": [)" + manyPoints + "]}]}",
       "s.json: strokes[0].points"},
      {R"({"level": 1, "seed": 1, "strokes": [{"troop": 0, "points": [[0, -1]], "size": 2}]})",
       "s.json: strokes[0].size"},
      {R"({"level": 1, "seed": 1, "winShare": 1.5, "strokes": [{"troop": 0, "points": [[0, -1]]}]})",
       "s.json: winShare"},
      {R"({"level": 1, "seed": 1, "troops": [0, "x"], "strokes": [{"troop": 0, "points": [[0, -1]]}]})",
       "s.json: troops[1]"},
  };
  zen::Log::SetEcho(false);
  for (const Case& c : cases) {
    LevelSolution s;
    s.level = 99;
    EXPECT_FALSE(LevelSolution::Parse(c.text, "s.json", Troops(), s)) << c.text.substr(0, 200);
    EXPECT_TRUE(zen::Log::Contains(c.message)) << c.message;
    EXPECT_EQ(s.level, 99) << "a bad file leaves the output alone";
  }
  zen::Log::SetEcho(true);
}

TEST(LevelBotRulesTest, TroopsComeOneByOneEveryThirdWonLevel) {
  // The game-over progress fills after three victories, so the second type arrives on level 3.
  EXPECT_EQ(TroopUnlocks::UnlockedOnReaching(0), std::vector<int>{0});
  EXPECT_EQ(TroopUnlocks::UnlockedOnReaching(2), std::vector<int>{0});
  EXPECT_EQ(TroopUnlocks::UnlockedOnReaching(3), (std::vector<int>{0, 1}));
  EXPECT_EQ(TroopUnlocks::UnlockedOnReaching(9), (std::vector<int>{0, 1, 2, 3}));
  // Progress unlocks the first eight types only; the others come from the levels that give them.
  const int maxLevel = DeploymentSettings::Get().maxLevel;
  std::vector<int> given;
  for (int level = 0; level < maxLevel; ++level) {
    LevelData data;
    ASSERT_TRUE(LevelData::Load(level, data));
    if (data.gives < 0) continue;
    given.push_back(data.gives);
    EXPECT_EQ(TroopUnlocks::FirstLevelWith(data.gives, maxLevel), level) << "the level that gives it";
    const std::vector<int> before = TroopUnlocks::UnlockedOnReaching(level - 1);
    EXPECT_EQ(std::count(before.begin(), before.end(), data.gives), 0) << level;
  }
  const std::vector<int> late = TroopUnlocks::UnlockedOnReaching(maxLevel + 100);
  EXPECT_EQ(late.size(), std::min<size_t>(size_t(Troops()), TroopRosterData::PROGRESS_TROOPS) + given.size());
  EXPECT_TRUE(std::is_sorted(late.begin(), late.end()));
  EXPECT_EQ(TroopUnlocks::FirstLevelWith(0, maxLevel), 0);
  EXPECT_EQ(TroopUnlocks::FirstLevelWith(1, maxLevel), 3);
}

TEST(LevelBotRulesTest, SceneryOnReachingALevelIsTheOneThePlayerSees) {
  // Playing through from a fresh start: each level reached advances the scenery as the game does.
  zen::Prefs::OpenInMemory();
  zen::World world;
  world.MakeCurrent();
  for (int maxEnvironment : {1, 3, 8}) {
    zen::GameObject* go = zen::GameObject::Create("Env");
    EnvironmentController* env = go->AddComponent<EnvironmentController>();
    env->maxEnvironment = maxEnvironment;
    zen::Prefs::SetInt(EnvironmentController::ENVIRONMENT_KEY, 0);
    for (int level = 1; level <= 45; ++level) {
      env->GetNextEnvironment(level);
      EXPECT_EQ(EnvironmentController::EnvironmentOnReaching(level, maxEnvironment), env->GetEnvironment())
          << "level " << level << " of " << maxEnvironment << " environments";
    }
  }
}

// A battle of the bot is a function of the level, the drawing and the seed: played again after
// other battles, or in a forked worker, it ends the same way to the frame.
TEST(LevelBattlesTest, SameDrawingAndSeedGiveTheSameBattleInAnyOrder) {
  zen::Log::SetEcho(false);
  LevelBattles battles;
  LevelSetup setup;
  std::string error;
  ASSERT_TRUE(battles.Setup(1, setup, error)) << error;
  EXPECT_EQ(setup.troops, TroopUnlocks::UnlockedOnReaching(1));
  EXPECT_GT(setup.totalInk, setup.enemies);
  const std::vector<DrawnStroke> line{{0, {{-2, -3}, {-1, -3}, {0, -3}, {1, -3}, {2, -3}}}};
  const std::vector<DrawnStroke> other{{0, {{-4, -7}, {4, -1}}}};
  const BattleOutcome first = battles.Play(1, line, 11);
  ASSERT_TRUE(first.error.empty()) << first.error;
  EXPECT_TRUE(first.decided);
  EXPECT_EQ(first.deployed, 5);
  battles.Play(1, other, 3);
  SolveOptions two;
  two.jobs = 2;
  LevelSolver solver(battles, two);
  const std::vector<BattleOutcome> again = solver.PlayAll({{1, other, 3}, {1, line, 11}});
  const BattleOutcome replay = battles.Play(1, line, 11);
  // In one process, one after the other from a world set up once for the level and seed: the
  // battle before leaves nothing in the set-up that the next one starts from.
  LevelSolver serial(battles, SolveOptions{});
  const std::vector<BattleOutcome> fromSetUp = serial.PlayAll({{1, line, 11}, {1, other, 11}, {1, line, 11}});
  ASSERT_EQ(fromSetUp.size(), 3u);
  for (const BattleOutcome* o : {&replay, &again[1], &fromSetUp[0], &fromSetUp[2]}) {
    EXPECT_EQ(o->victory, first.victory);
    EXPECT_EQ(o->ownAlive, first.ownAlive);
    EXPECT_EQ(o->enemyAlive, first.enemyAlive);
    EXPECT_DOUBLE_EQ(o->seconds, first.seconds);
  }
  zen::Log::SetEcho(true);
}

// The drawing goes through the real input: more points than the level's ink give no more soldiers,
// and points over the deploy bar give none.
TEST(LevelBattlesTest, TheDrawingKeepsToTheInkAndTheDrawableGround) {
  zen::Log::SetEcho(false);
  LevelBattles battles;
  LevelSetup setup;
  std::string error;
  ASSERT_TRUE(battles.Setup(0, setup, error)) << error;
  DrawnStroke many{0, {}};
  for (int i = 0; i < 12; ++i) many.points.push_back({-5.5f + float(i), -2});
  EXPECT_EQ(battles.Play(0, {many}, 1, 1).deployed, setup.totalInk);
  // The bot's map of drawable ground agrees with the game: a drawable point deploys, a hidden one not.
  int hidden = 0;
  for (int k = 0; k < setup.gridZ && !hidden; ++k)
    for (int i = 0; i < setup.gridX && !hidden; ++i)
      if (!setup.drawable[size_t(k * setup.gridX + i)]) {
        const float x = setup.xMin + (float(i) + 0.5f) * LevelSetup::GRID;
        const float z = setup.zMin + (float(k) + 0.5f) * LevelSetup::GRID;
        EXPECT_EQ(battles.Play(0, {{0, {{x, z}}}}, 1, 1).deployed, 0) << x << ", " << z;
        hidden = 1;
      }
  const std::vector<DrawnStroke> bad = BadDrawing(setup);
  EXPECT_EQ(battles.Play(0, bad, 1, 1).deployed, 1);
  zen::Log::SetEcho(true);
}

// The drawings that compare troop types: every type leads the same sampled drawing (another lead
// only swaps two types), keeps to each button's ink and to the level's, and the shooters stand
// behind the hand-to-hand types.
TEST(LevelSolverTest, EveryTypeLeadsTheSameDrawingsWithinTheInk) {
  LevelSetup setup;
  setup.totalInk = 20;
  setup.troops = {0, 1, 2, 3, 11, 4};
  setup.troopInk = {12, 10, 10, 12, 6, 10};
  const std::vector<bool> shoots = {false, true, false, false, true, true};
  setup.xMin = -10, setup.xMax = 10, setup.zMin = -8, setup.zMax = -1;
  setup.gridX = int((setup.xMax - setup.xMin) / LevelSetup::GRID);
  setup.gridZ = int((setup.zMax - setup.zMin) / LevelSetup::GRID);
  setup.drawable.assign(size_t(setup.gridX * setup.gridZ), true);
  constexpr int kSamples = 24;
  constexpr uint64_t kSeed = 5;

  std::vector<std::vector<std::vector<DrawnStroke>>> led;
  const int types = int(setup.troops.size());
  for (int lead = 0; lead < types; ++lead) led.push_back(LedDrawings(setup, lead, shoots, kSeed, kSamples));
  double shooterZ = 0, meleeZ = 0;
  int shooterPoints = 0, meleePoints = 0;
  for (int lead = 0; lead < types; ++lead) {
    ASSERT_EQ(led[size_t(lead)].size(), size_t(kSamples));
    int drawn = 0;
    for (const std::vector<DrawnStroke>& d : led[size_t(lead)]) {
      std::vector<int> perType(size_t(types), 0);
      for (const DrawnStroke& st : d) {
        const size_t slot =
            size_t(std::find(setup.troops.begin(), setup.troops.end(), st.troop) - setup.troops.begin());
        ASSERT_LT(slot, size_t(types)) << "a type the level does not have: " << st.troop;
        perType[slot] += int(st.points.size());
        for (zen::Vec2 p : st.points) (shoots[slot] ? shooterZ : meleeZ) += p.y;
        (shoots[slot] ? shooterPoints : meleePoints) += int(st.points.size());
      }
      EXPECT_GT(perType[size_t(lead)], 0) << "lead " << lead << " is in every drawing it leads";
      int total = 0;
      for (size_t k = 0; k < size_t(types); ++k) {
        EXPECT_LE(perType[k], setup.troopInk[k]) << "type " << k << " within its button's ink";
        total += perType[k];
      }
      EXPECT_LE(total, setup.totalInk);
      drawn += total;
    }
    // Nearly all the ink is drawn (points that fall off the area's edges are lost), whichever type leads.
    EXPECT_GT(drawn, kSamples * setup.totalInk * 85 / 100) << "lead " << lead;
  }
  EXPECT_GT(meleeZ / meleePoints, shooterZ / shooterPoints + 1) << "shooters behind (the front is at zMax)";

  // The first and fourth types have the same ink and both fight hand to hand: where neither joins the
  // drawing the other leads, the two drawings are the same with the two swapped.
  auto has = [](const std::vector<DrawnStroke>& d, int troop) {
    return std::any_of(d.begin(), d.end(), [&](const DrawnStroke& st) { return st.troop == troop; });
  };
  int alike = 0;
  for (int i = 0; i < kSamples; ++i) {
    const std::vector<DrawnStroke>& a = led[0][size_t(i)];
    const std::vector<DrawnStroke>& b = led[3][size_t(i)];
    if (has(a, 3) || has(b, 0)) continue;
    ++alike;
    ASSERT_EQ(a.size(), b.size()) << "drawing " << i;
    for (size_t k = 0; k < a.size(); ++k) {
      EXPECT_EQ(a[k].troop == 0 ? 3 : a[k].troop, b[k].troop) << "drawing " << i << " stroke " << k;
      ASSERT_EQ(a[k].points.size(), b[k].points.size()) << "drawing " << i << " stroke " << k;
      for (size_t p = 0; p < a[k].points.size(); ++p) {
        EXPECT_FLOAT_EQ(a[k].points[p].x, b[k].points[p].x);
        EXPECT_FLOAT_EQ(a[k].points[p].y, b[k].points[p].y);
      }
    }
  }
  EXPECT_GE(alike, kSamples / 4) << "enough drawings to compare";
  // Capped, every lead draws the same few soldiers and the others still fill the ink.
  for (int lead = 0; lead < types; ++lead) {
    int drawn = 0;
    for (const std::vector<DrawnStroke>& d : LedDrawings(setup, lead, shoots, kSeed, kSamples, 4)) {
      int mine = 0;
      for (const DrawnStroke& st : d) {
        drawn += int(st.points.size());
        if (st.troop == setup.troops[size_t(lead)]) mine += int(st.points.size());
      }
      EXPECT_GE(mine, 1);
      EXPECT_LE(mine, 4) << "lead " << lead;
    }
    EXPECT_GT(drawn, kSamples * setup.totalInk * 85 / 100) << "lead " << lead;
  }
  // The same seed gives the same drawings; another seed other ones.
  EXPECT_EQ(LedDrawings(setup, 1, shoots, kSeed, kSamples)[3][0].points.size(), led[1][3][0].points.size());
  EXPECT_EQ(LedDrawings(setup, 1, shoots, kSeed, kSamples)[3][0].points[0].x, led[1][3][0].points[0].x);
  EXPECT_NE(LedDrawings(setup, 1, shoots, kSeed + 1, kSamples)[3][0].points[0].x, led[1][3][0].points[0].x);
}
