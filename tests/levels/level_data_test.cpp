// Level and environment files: every shipped file loads, bad data names the file and the field.
#include "levels/level_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "battle/ranged_equipment.h"
#include "battle/troop_roster_data.h"
#include "levels/deployment_settings.h"
#include "levels/environment_data.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"

// Loading the text and parsing it are checked apart, so a missing file and a malformed one fail
// with different assertions. The ASSERT forms end the test at the first bad level, because the
// comparisons after the loop need the first and last armies to be filled in.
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
    // With a single level both conditions would pick the same file; the minimum of 12 above keeps
    // the two armies distinct.
    if (i == 0) first = level;
    if (i == s.maxLevel - 1) last = level;
  }
  EXPECT_LE(first.units.size(), 4u) << "the first level is a gentle tutorial";
  // The comparison is strict and relative: a first level of 3 units needs a last level of at least
  // 16. Changing the size of the tutorial army therefore moves this bound too.
  EXPECT_GT(last.units.size(), 5 * first.units.size()) << "armies grow";
  // The set drops repeated troop indices, so its size is the number of different troops in the
  // army, however many units share one.
  std::set<int> kinds;
  for (const LevelUnit& u : last.units) kinds.insert(u.troop);
  EXPECT_GE(kinds.size(), 4u) << "and mix";
  for (int i = 0; i < s.maxEnvironment; ++i) {
    std::string file = EnvironmentData::PREFAB_PATH + std::to_string(i) + ".json";
    auto text = zen::Resources::LoadText(file);
    ASSERT_TRUE(text) << file;
    EnvironmentData env;
    // EXPECT instead of ASSERT lets the loop go on, so one run reports the bad environments
    // together. Text that fails to load still ends the test, since it is dereferenced here.
    EXPECT_TRUE(EnvironmentData::Parse(*text, file, env)) << file;
    EXPECT_FALSE(env.scenery.empty()) << file;
  }
}

// Two rows of three columns give six units, stored row by row, so unit 3 opens the second row. The
// group's x and z are its centre, not a corner.
TEST(LevelDataTest, GroupsExpandIntoRowsAndColumns) {
  LevelData level;
  ASSERT_TRUE(LevelData::Parse(R"({"groups": [{"troop": "Archer", "rows": 2, "columns": 3, "x": 0, "z": -20,
                                               "spacing": 2}]})",
                               "g.json", level));
  ASSERT_EQ(level.units.size(), 6u);
  EXPECT_EQ(level.units[0].troop, TroopRosterData::Get().IndexOf("Archer"));
  // Three columns spaced 2 apart around x = 0 stand at -2, 0 and 2, which puts units 0 and 2 at
  // the two ends of the first row.
  EXPECT_FLOAT_EQ(level.units[0].x, -2);
  EXPECT_FLOAT_EQ(level.units[2].x, 2);
  // Two rows spaced 2 apart around z = -20 lie half a spacing to either side. The first row gets
  // the higher z, -20 + 1 = -19, and the second gets -21.
  EXPECT_FLOAT_EQ(level.units[0].z, -19);
  EXPECT_FLOAT_EQ(level.units[3].z, -21);
  // The text has no extraSize, so this is the default.
  EXPECT_EQ(level.extraSize, 1);
}

// The messages are matched as fragments of the log. The log is not cleared between these cases, so
// a new case needs a fragment that no earlier one can have logged already.
TEST(LevelDataTest, BadDataNamesTheFileAndTheField) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"units": [{"troop": "Dragon", "x": 0, "z": -20}]})", "bad.json: units[0].troop"},
      {R"({"units": [{"troop": "Archer", "z": -20}]})", "bad.json: units[0].x: is missing"},
      {R"({"extraSize": -1, "units": [{"troop": "Archer", "x": 0, "z": -20}]})", "bad.json: extraSize"},
      {R"({"groups": [{"troop": "Archer", "x": 0, "z": -20, "rows": 0}]})", "bad.json: groups[0].rows"},
      {R"({"units": []})", "bad.json: units: the level has no opposing unit"},
      {R"([1, 2])", "bad.json: not a JSON object"},
  };
  // The errors are expected here, so their echo is switched off for the duration; the log still
  // records them, which Contains relies on. The last line of the test switches the echo back on
  // for the tests that follow.
  zen::Log::SetEcho(false);
  for (const Case& c : cases) {
    LevelData level;
    // 7 is neither the default of 1 nor a value from the cases, so both a reset and a partial
    // write by a failed parse would show up below.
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

// Numbers out of any sane range are refused with the file and the field, before they reach the
// navigation bake, the memory or a battle that never ends.
TEST(LevelDataTest, NumbersOutOfRangeAreRefused) {
  // Joins n copies of an entry with commas and puts none before the first: n = 3 gives "a,a,a".
  // The conversion to std::string is needed because two plain C strings cannot be added.
  auto many = [](const char* entry, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::string(entry);
    return s;
  };
  // The brackets are balanced, so the text is well formed and the depth limit is what has to
  // refuse it. At this depth a parser that recursed without a limit could exhaust the stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Places just off the battlefield, whatever its size.
  const float half = DeploymentSettings::Get().fieldHalfSize;
  // std::to_string writes plain decimals that can be pasted into JSON: with a half size of 20,
  // half + 0.5 becomes "20.500000". For z the root offset is subtracted first, because level z
  // plus ROOT_Z is world z.
  auto just = [](float v) { return std::to_string(v); };
  // Several numbers look valid if narrowed too early: 4294967296 wraps to 0 in 32 bits and
  // 4294967297 to 1. Others are fine alone and fail combined: 30 rows by 30 columns make 900
  // units, and two lists of 300 make 600. Twenty columns spaced half / 5 reach 9.5 spacings from
  // the centre, or 1.9 times the half size. The river centred at half - 1 with width 4 ends at
  // half + 1, and the chasm at z -31 with depth 4 spans -33 to -29, across the drawing area's edge
  // at -30.
  struct Case {
    // Owned text, because many cases are put together at run time from temporaries that a plain
    // pointer would outlive.
    std::string text;
    const char* message;
  } levels[] = {
      {R"({"units": [{"troop": "Archer", "x": 1e30, "z": -20}]})", "lvl.json: units[0].x: must be a number"},
      {R"({"units": [{"troop": "Archer", "x": )" + just(half + 0.5) + R"(, "z": -20}]})",
       "lvl.json: units[0].x: must be a number"},
      {R"({"units": [{"troop": "Archer", "x": 0, "z": )" + just(half - LevelData::ROOT_Z + 0.5) + "}]}",
       "lvl.json: units[0].z: must be a number"},
      {R"({"units": [{"troop": "Archer", "x": 0, "z": -1e30}]})", "lvl.json: units[0].z"},
      {R"({"units": [{"index": 4294967296, "x": 0, "z": -20}]})", "lvl.json: units[0].index"},
      {R"({"groups": [{"troop": "Archer", "x": 0, "z": -20, "rows": 4294967297}]})",
       "lvl.json: groups[0].rows: must be a whole number from 1 to 500"},
      {R"({"groups": [{"troop": "Archer", "x": 0, "z": -20, "rows": 100000, "columns": 100000}]})",
       "lvl.json: groups[0].rows"},
      {R"({"groups": [{"troop": "Archer", "x": 0, "z": -20, "rows": 30, "columns": 30, "spacing": 0.5}]})",
       "lvl.json: groups[0].rows: the level would have more than 500 units"},
      {R"({"groups": [{"troop": "Archer", "x": 0, "z": -20, "columns": 20, "spacing": )" + just(half / 5) +
           "}]}",
       "lvl.json: groups[0].spacing: the group reaches off the battlefield"},
      {R"({"groups": [{"troop": "Archer", "x": 0, "z": -20, "spacing": 1e30}]})",
       "lvl.json: groups[0].spacing"},
      {R"({"extraSize": 1e20, "units": [{"troop": "Archer", "x": 0, "z": -20}]})", "lvl.json: extraSize"},
      {R"({"extraSize": 4294967297, "units": [{"troop": "Archer", "x": 0, "z": -20}]})",
       "lvl.json: extraSize"},
      {"{\"spawners\": [" + many(R"({"troop": "Archer", "x": 0, "z": -20})", 501) + "]}",
       "lvl.json: spawners: must have at most 500 entries"},
      {"{\"units\": [" + many(R"({"troop": "Archer", "x": 0, "z": -20})", 300) + "], \"spawners\": [" +
           many(R"({"troop": "Archer", "x": 0, "z": -20})", 300) + "]}",
       "lvl.json: units: the level has more than 500 units"},
      {"{\"units\": " + deep + "}", "lvl.json: nests deeper than 64 levels"},
      {R"({"units": [{"troop": "Archer", "x": 0, "z": -20}], "deadZones": [{"kind": "lava", "x": 0, "z": -25,
           "width": 4, "depth": 2}]})",
       "lvl.json: deadZones[0].kind"},
      {R"({"units": [{"troop": "Archer", "x": 0, "z": -20}], "deadZones": [{"kind": "river", "x": 0, "z": -25}]})",
       "lvl.json: deadZones[0].width: is missing"},
      {R"({"units": [{"troop": "Archer", "x": 0, "z": -20}], "deadZones": [{"kind": "river", "x": )" +
           just(half - 1) + R"(, "z": -25, "width": 4, "depth": 2}]})",
       "lvl.json: deadZones[0].width: the dead zone reaches off the battlefield"},
      // The drawing area lies at world z -8 to 0, level z -38 to -30.
      {R"({"units": [{"troop": "Archer", "x": 0, "z": -20}], "deadZones": [{"kind": "chasm", "x": 0, "z": -31,
           "width": 4, "depth": 4}]})",
       "lvl.json: deadZones[0].z: the dead zone reaches into the drawing area"},
      {R"({"units": [{"troop": "Archer", "x": 0, "z": -20}], "deadZones": [{"kind": "chasm", "x": 0, "z": -20,
           "width": 4, "depth": 4}]})",
       "lvl.json: deadZones[0]: covers an opposing unit"},
      {R"({"units": [{"troop": "Archer", "x": 0, "z": -20}], "gives": "Archer"})",
       "lvl.json: gives: \"Archer\" is unlocked by the game-over progress"},
      {R"({"units": [{"troop": "Archer", "x": 0, "z": -20}], "gives": "Dragon"})",
       "lvl.json: gives: \"Dragon\" is not a troop"},
  };
  zen::Log::SetEcho(false);
  for (const Case& c : levels) {
    // Some cases expect the same fragment, such as the two for extraSize, so a message left over
    // from the previous case would let the next one pass wrongly.
    zen::Log::Clear();
    LevelData level;
    // The printed text is cut to 200 characters because the deeply nested case alone is over
    // 200,000 long.
    EXPECT_FALSE(LevelData::Parse(c.text, "lvl.json", level)) << c.text.substr(0, 200);
    EXPECT_TRUE(zen::Log::Contains(c.message)) << c.message;
    // Several cases hold a valid unit and fail on a later field such as deadZones or gives. The
    // list must be empty even then, so units may reach the output only after the whole file has
    // been accepted.
    EXPECT_TRUE(level.units.empty());
  }
  // Uses the same case type, with 2001 rocks as the first count above the limit of 2000. The
  // negative bloom threshold tests a lower bound, where most of the others test size.
  const Case environments[] = {
      {R"({"scenery": [{"kind": "tree", "x": 1e30, "z": 0}]})", "env.json: scenery[0].x: must be a number"},
      {R"({"scenery": [{"kind": "tree", "x": 0, "z": 0, "scale": 1e30}]})", "env.json: scenery[0].scale"},
      {R"({"scenery": [{"kind": "tree", "x": 0, "z": 0, "yaw": -1e30}]})", "env.json: scenery[0].yaw"},
      {R"({"scenery": [{"x": 0, "z": 0}]})", "env.json: scenery[0].kind: is missing"},
      {"{\"scenery\": [" + many(R"({"kind": "rock", "x": 0, "z": 0})", 2001) + "]}",
       "env.json: scenery: must have at most 2000 entries"},
      {R"({"profile": {"exposure": 1e30}})", "env.json: profile.exposure"},
      {R"({"profile": {"bloomThreshold": -1}})", "env.json: profile.bloomThreshold"},
      {"{\"scenery\": " + deep + "}", "env.json: nests deeper"},
  };
  for (const Case& c : environments) {
    zen::Log::Clear();
    EnvironmentData env;
    EXPECT_FALSE(EnvironmentData::Parse(c.text, "env.json", env)) << c.text.substr(0, 200);
    EXPECT_TRUE(zen::Log::Contains(c.message)) << c.message;
  }
  // 1e300 is a valid double but far above the largest float, about 3.4e38, so its range has to be
  // checked before it is narrowed. The last case has the wrong type in place of a nested object.
  const Case deployments[] = {
      {R"({"fieldHalfSize": 1e30})", "dep.json: fieldHalfSize: must be a number from 5 to 100"},
      {R"({"fieldHalfSize": 0})", "dep.json: fieldHalfSize"},
      {R"({"maxLevel": 4294967297})", "dep.json: maxLevel: must be a whole number from 1 to 1000"},
      {R"({"maxEnvironment": 1e20})", "dep.json: maxEnvironment"},
      {R"({"drawing": {"maxDistance": 1e300}})", "dep.json: drawing.maxDistance"},
      {R"({"drawing": {"minXToDraw": -1e30}})", "dep.json: drawing.minXToDraw"},
      {R"({"drawing": 4})", "dep.json: drawing: must be an object"},
  };
  for (const Case& c : deployments) {
    zen::Log::Clear();
    DeploymentSettings s;
    EXPECT_FALSE(DeploymentSettings::Parse(c.text, "dep.json", s)) << c.text;
    EXPECT_TRUE(zen::Log::Contains(c.message)) << c.message;
    // 20 is the default of a freshly made object. The first two cases carry other sizes, 1e30 and
    // 0, so storing the value before checking it would fail here.
    EXPECT_FLOAT_EQ(s.fieldHalfSize, 20) << "a bad file leaves the settings alone";
  }
  zen::Log::SetEcho(true);
}

// The armies stand as armies do: every soldier who shoots or throws stands behind every soldier
// who fights hand to hand, so no archer is in the front row (the player is towards lower z).
TEST(LevelDataTest, MissileTroopsStandBehindTheMeleeTroops) {
  const DeploymentSettings& s = DeploymentSettings::Get();
  const TroopRosterData& roster = TroopRosterData::Get();
  for (int i = 0; i < s.maxLevel; ++i) {
    std::string file = LevelData::PREFAB_PATH + std::to_string(i) + ".json";
    auto text = zen::Resources::LoadText(file);
    ASSERT_TRUE(text) << file;
    LevelData level;
    ASSERT_TRUE(LevelData::Parse(*text, file, level)) << file;
    // The extremes start beyond any place on the field. An army without shooters, or one without
    // melee troops, keeps one starting value and passes, since there is nothing to compare.
    float rearmostMelee = -1e9f, frontmostRanged = 1e9f;
    for (const LevelUnit& u : level.units) {
      // The unit stores an index into the roster, and the roster's kind decides whether it counts
      // as ranged.
      bool ranged = RangedEquipment::IsRanged(roster.troops[size_t(u.troop)].kind);
      // The front is the lowest z, so the shooter nearest the player is the minimum and the melee
      // soldier furthest back is the maximum. Comparing just these two covers all pairs in the
      // army.
      if (ranged)
        frontmostRanged = std::min(frontmostRanged, u.z);
      else
        rearmostMelee = std::max(rearmostMelee, u.z);
    }
    // The gap must be more than one unit: with the last melee soldier at -20, a shooter at -19
    // fails and one at -18.5 passes.
    EXPECT_LT(rearmostMelee + 1, frontmostRanged) << file << " (" << level.title << ")";
  }
}
