// Level and environment files: every shipped file loads, bad data names the file and the field.
#include "levels/level_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/troop_roster_data.h"
#include "levels/deployment_settings.h"
#include "levels/environment_data.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"

TEST(LevelDataTest, EveryShippedLevelAndEnvironmentParses) {
  const DeploymentSettings& s = DeploymentSettings::Get();
  ASSERT_GE(s.maxLevel, 12);
  LevelData first, last;
  for (int i = 0; i < s.maxLevel; ++i) {
    std::string file = LevelData::PREFAB_PATH + std::to_string(i) + ".json";
    auto text = zen::Resources::LoadText(file);
    ASSERT_TRUE(text) << file;
    LevelData level;
    ASSERT_TRUE(LevelData::Parse(*text, file, level)) << file;
    if (i == 0) first = level;
    if (i == s.maxLevel - 1) last = level;
  }
  EXPECT_LE(first.units.size(), 4u) << "the first level is a gentle tutorial";
  EXPECT_GT(last.units.size(), 5 * first.units.size()) << "armies grow";
  std::set<int> kinds;
  for (const LevelUnit& u : last.units) kinds.insert(u.troop);
  EXPECT_GE(kinds.size(), 4u) << "and mix";
  for (int i = 0; i < s.maxEnvironment; ++i) {
    std::string file = EnvironmentData::PREFAB_PATH + std::to_string(i) + ".json";
    auto text = zen::Resources::LoadText(file);
    ASSERT_TRUE(text) << file;
    EnvironmentData env;
    EXPECT_TRUE(EnvironmentData::Parse(*text, file, env)) << file;
    EXPECT_FALSE(env.scenery.empty()) << file;
  }
}

TEST(LevelDataTest, GroupsExpandIntoRowsAndColumns) {
  LevelData level;
  ASSERT_TRUE(LevelData::Parse(R"({"groups": [{"troop": "Archer", "rows": 2, "columns": 3, "x": 0, "z": -20,
                                               "spacing": 2}]})",
                               "g.json", level));
  ASSERT_EQ(level.units.size(), 6u);
  EXPECT_EQ(level.units[0].troop, TroopRosterData::Get().IndexOf("Archer"));
  EXPECT_FLOAT_EQ(level.units[0].x, -2);
  EXPECT_FLOAT_EQ(level.units[2].x, 2);
  EXPECT_FLOAT_EQ(level.units[0].z, -19);
  EXPECT_FLOAT_EQ(level.units[3].z, -21);
  EXPECT_EQ(level.extraSize, 1);
}

TEST(LevelDataTest, BadDataNamesTheFileAndTheField) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"units": [{"troop": "Dragon", "x": 0, "z": 0}]})", "bad.json: units[0].troop"},
      {R"({"units": [{"troop": "Archer", "z": 0}]})", "bad.json: units[0].x: is missing"},
      {R"({"extraSize": -1, "units": [{"troop": "Archer", "x": 0, "z": 0}]})", "bad.json: extraSize"},
      {R"({"groups": [{"troop": "Archer", "x": 0, "z": 0, "rows": 0}]})", "bad.json: groups[0].rows"},
      {R"({"units": []})", "bad.json: units: the level has no opposing unit"},
      {R"([1, 2])", "bad.json: : not a JSON object"},
  };
  zen::Log::SetEcho(false);
  for (const Case& c : cases) {
    LevelData level;
    level.extraSize = 7;
    EXPECT_FALSE(LevelData::Parse(c.text, "bad.json", level)) << c.text;
    EXPECT_TRUE(zen::Log::Contains(c.message)) << c.message;
    EXPECT_EQ(level.extraSize, 7) << "a bad file leaves the output alone";
  }
  EnvironmentData env;
  EXPECT_FALSE(
      EnvironmentData::Parse(R"({"scenery": [{"kind": "castle", "x": 1, "z": 2}]})", "env.json", env));
  EXPECT_TRUE(zen::Log::Contains("env.json: scenery[0].kind"));
  EXPECT_FALSE(EnvironmentData::Parse(R"({"ground": "green"})", "env.json", env));
  EXPECT_TRUE(zen::Log::Contains("env.json: ground: must be a colour"));
  zen::Log::SetEcho(true);
}
