// The troop roster file: the shipped data is complete, and bad data is refused with an error that
// names the file and the field.
#include "battle/troop_roster_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/scene/log.h"

namespace {

// A valid roster of two troops; cases below break one field of it.
std::string Roster(const std::string& sides, const std::string& troop0, const std::string& troop1) {
  // The sides argument is pasted in as a ready JSON object, while the two troops become array
  // elements in argument order. The expected field names, such as troops[1].scale, depend on
  // troop0 being index 0 and troop1 index 1.
  return R"({"sides": )" + sides + R"(, "skin": "#FFD3AE", "troops": [)" + troop0 + "," + troop1 + "]}";
}
const std::string kSides = R"({"player": {"body": "#3D8BFF", "other": "#24479E"},
                               "enemy": {"body": "#F0433A", "other": "#9C2222"}})";
// Has no scale, movementSpeed, beard or trim colour, so the parse test reads the defaults for
// those from troop 0.
const std::string kTroop0 = R"({"name": "Swordsman", "kind": "Sword", "headgear": "KnightHelmet",
                                "accent": "#DDE3EA", "maxInk": 15})";
// Its scale of 1.1 differs from the default of 1, so a parser that ignored the field would be
// noticed.
const std::string kTroop1 = R"({"name": "Archer", "kind": "Bow", "headgear": "Hood", "accent": "#3FAE49",
                                "scale": 1.1, "movementSpeed": 6, "maxInk": 10})";

TEST(TroopRosterData, ParsesAValidRosterWithDefaultsForOptionalFields) {
  TroopRosterData r;
  ASSERT_TRUE(TroopRosterData::Parse(Roster(kSides, kTroop0, kTroop1), "test.json", r));
  // An ASSERT, because the lines below index troops[0] and troops[1] and must not run on a shorter
  // list.
  ASSERT_EQ(r.troops.size(), 2u);
  EXPECT_EQ(r.troops[0].name, "Swordsman");
  EXPECT_EQ(r.troops[0].headgear, Headgear::KnightHelmet);
  EXPECT_FLOAT_EQ(r.troops[0].scale, 1);
  EXPECT_FLOAT_EQ(r.troops[0].movementSpeed, 5);
  EXPECT_EQ(r.troops[0].beard.a, 0);                               // no beard unless asked
  EXPECT_FLOAT_EQ(r.troops[0].secondary.r, r.troops[0].accent.r);  // trim defaults to the accent
  EXPECT_FLOAT_EQ(r.troops[1].scale, 1.1f);
  EXPECT_EQ(r.troops[1].maxInk, 10);
  // The last two digits of #3D8BFF are the blue channel: 0xFF is 255, and 255 / 255 gives 1.
  EXPECT_NEAR(r.player.body.b, 1.0f, 1e-3);
  EXPECT_EQ(r.IndexOf("Archer"), 1);
  EXPECT_EQ(r.Find("Nobody"), nullptr);
}

// One refused document: `what` labels a failed check, `text` is the whole JSON, and `field` is the
// text that must stand directly before ": " in the log.
struct BadCase {
  const char* what;
  std::string text;
  // Usually the path of the broken field. The nesting case gives the file name instead, as it
  // expects no field to be named.
  const char* field;
};

TEST(TroopRosterData, BadDataIsRefusedNamingFileAndField) {
  // Leaves out body for the player only, so the error has to name the side as well as the missing
  // key.
  const std::string noPlayerBody =
      R"({"player": {"other": "#24479E"}, "enemy": {"body": "#F0433A", "other": "#9C2222"}})";
  // Apart from its one fault each roster stays valid, so the error can be pinned to a single
  // field. Two cases turn on their numbers: 4294967297 is 2^32 + 1, which cut to 32 bits becomes
  // 1, a legal ink value, so the range has to be checked before narrowing. The 100000 nested
  // brackets must be turned down by a depth limit, since a parser recursing once per bracket could
  // exhaust the stack before it reported anything.
  const BadCase cases[] = {
      {"missing side colour", Roster(noPlayerBody, kTroop0, kTroop1), "sides.player.body"},
      {"bad colour",
       Roster(kSides, R"({"name": "A", "kind": "Sword", "headgear": "None", "accent": "blue", "maxInk": 1})",
              kTroop1),
       "troops[0].accent"},
      {"unknown headgear",
       Roster(kSides, kTroop0,
              R"({"name": "B", "kind": "Bow", "headgear": "Tophat", "accent": "#000000", "maxInk": 1})"),
       "troops[1].headgear"},
      {"unknown kind",
       Roster(kSides,
              R"({"name": "A", "kind": "Laser", "headgear": "None", "accent": "#000000", "maxInk": 1})",
              kTroop1),
       "troops[0].kind"},
      {"no ink",
       Roster(kSides,
              R"({"name": "A", "kind": "Sword", "headgear": "None", "accent": "#000000", "maxInk": 0})",
              kTroop1),
       "troops[0].maxInk"},
      {"repeated name",
       Roster(
           kSides, kTroop0,
           R"({"name": "Swordsman", "kind": "Bow", "headgear": "Hood", "accent": "#000000", "maxInk": 1})"),
       "troops[1].name"},
      {"scale out of range",
       Roster(
           kSides, kTroop0,
           R"({"name": "B", "kind": "Bow", "headgear": "Hood", "accent": "#000000", "scale": 9, "maxInk": 1})"),
       "troops[1].scale"},
      {"path in a name",
       Roster(kSides,
              R"({"name": "A/B", "kind": "Sword", "headgear": "None", "accent": "#000000", "maxInk": 1})",
              kTroop1),
       "troops[0].name"},
      {"no troops", R"({"sides": )" + kSides + R"(, "skin": "#FFD3AE"})", "troops"},
      {"ink that wraps to 1 in 32 bits",
       Roster(
           kSides,
           R"({"name": "A", "kind": "Sword", "headgear": "None", "accent": "#000000", "maxInk": 4294967297})",
           kTroop1),
       "troops[0].maxInk"},
      {"a huge speed",
       Roster(kSides,
              R"({"name": "A", "kind": "Sword", "headgear": "None", "accent": "#000000", "maxInk": 1,
                  "movementSpeed": 1e30})",
              kTroop1),
       "troops[0].movementSpeed"},
      {"a name longer than any template",
       Roster(kSides,
              R"({"name": ")" + std::string(300, 'A') +
                  R"(", "kind": "Sword", "headgear": "None",
                                                                   "accent": "#000000", "maxInk": 1})",
              kTroop1),
       "troops[0].name"},
      {"nesting that would overflow the stack", std::string(100000, '[') + std::string(100000, ']'),
       "data/bad_troops.json"},
  };
  // Keeps the expected errors out of the test output; the log still records them for Contains. The
  // checks from here to the end are EXPECTs, which don't return early, so the echo is switched
  // back on even after a failed case.
  zen::Log::SetEcho(false);
  for (const BadCase& c : cases) {
    // Several cases expect the same field, for example troops[0].name, so a message left from an
    // earlier case could satisfy a later one.
    zen::Log::Clear();
    TroopRosterData r;
    // A marker for partial writes: red has green 0, while the skin in the rosters, #FFD3AE, has
    // green 0xD3, about 0.83. If Parse stored the skin before failing on a troop, the check on
    // r.skin.g would show it.
    r.skin = zen::Color::Red();
    EXPECT_FALSE(TroopRosterData::Parse(c.text, "data/bad_troops.json", r)) << c.what;
    EXPECT_TRUE(zen::Log::Contains("data/bad_troops.json")) << c.what;
    // The colon and space fix the end of the path, so an error for troops[0].name can't pass for
    // the expected "troops".
    EXPECT_TRUE(zen::Log::Contains(std::string(c.field) + ": "))
        << c.what << ": expected the field " << c.field;
    EXPECT_TRUE(r.troops.empty()) << c.what << ": the output is left alone";
    EXPECT_FLOAT_EQ(r.skin.g, 0) << c.what;
  }
  zen::Log::Clear();
  TroopRosterData r;
  // The array is never closed, so this is a syntax error rather than a bad field, and only the
  // file name is expected in the log.
  EXPECT_FALSE(TroopRosterData::Parse("[1, 2", "data/broken.json", r));
  EXPECT_TRUE(zen::Log::Contains("data/broken.json"));
  zen::Log::SetEcho(true);
}

TEST(TroopRosterData, ShippedRosterHasEveryKindWithProgressAndShopTroops) {
  TroopRosterData::Reload();
  const TroopRosterData& r = TroopRosterData::Get();
  // Strictly greater, so at least one troop has to come after the first PROGRESS_TROOPS entries.
  ASSERT_GT(int(r.troops.size()), TroopRosterData::PROGRESS_TROOPS)
      << "shop-only troops follow the progress ones";
  std::set<std::string> kinds;
  // The set drops repeats: several troops may share a kind, and one is enough to cover it.
  for (const TroopDef& t : r.troops) kinds.insert(t.kind);
  for (std::string_view k : TroopRosterData::Kinds())
    EXPECT_TRUE(kinds.count(std::string(k))) << "no troop of kind " << k;
  // Troop types are told apart by their headgear.
  std::set<Headgear> hats;
  // insert returns false in `second` when the headgear is already in the set, so the failure names
  // the later of the two troops that share it.
  for (const TroopDef& t : r.troops)
    EXPECT_TRUE(hats.insert(t.headgear).second) << t.name << " repeats a headgear";
}

}  // namespace
