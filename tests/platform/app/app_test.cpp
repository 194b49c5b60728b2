#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "platform/app/application.h"
#include "platform/app/automation.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"
#include "platform/scene/log.h"

namespace zen {
namespace {

std::optional<Options> Parse(std::vector<std::string> args, std::string& err) {
  std::vector<char*> argv;
  static std::string prog = "zentrilo";
  argv.push_back(prog.data());
  for (auto& a : args) argv.push_back(a.data());
  return ParseOptions(int(argv.size()), argv.data(), err);
}

TEST(Options, ParsesGlobalOptionsAndSubcommands) {
  std::string err;
  auto o = Parse(
      {"--data-dir", "/tmp/x", "--headless", "--seed", "7", "--size", "720x1280", "prefs", "get", "--yes"},
      err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->dataDir, "/tmp/x");
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(*o->seed, 7u);
  EXPECT_EQ(o->width, 720);
  EXPECT_EQ(o->height, 1280);
  EXPECT_EQ(o->command, (std::vector<std::string>{"prefs", "get", "--yes"}))
      << "options after the command are its own";
}

TEST(Options, RejectsBadValues) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--frames"}, "needs a value"},       {{"--frames", "abc"}, "integer"},
      {{"--seconds", "-1"}, "non-negative"}, {{"--size", "540"}, "WxH"},
      {{"--size", "10x10"}, "WxH"},          {{"--bogus"}, "unknown option"},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_FALSE(Parse(c.args, err));
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

TEST(Automation, MatchesSubsetsOfTheState) {
  auto actual = nlohmann::json::parse(R"({"a": 1, "b": {"c": [1, 2], "d": "x"}, "f": 0.5})");
  std::string where;
  EXPECT_TRUE(Automation::Matches(nlohmann::json::parse(R"({"b": {"d": "x"}, "f": 0.5})"), actual, where));
  EXPECT_FALSE(Automation::Matches(nlohmann::json::parse(R"({"b": {"d": "y"}})"), actual, where));
  EXPECT_EQ(where.rfind("b.d", 0), 0u) << where;
  EXPECT_FALSE(Automation::Matches(nlohmann::json::parse(R"({"z": 1})"), actual, where));
  EXPECT_EQ(where, "z: missing");
}

class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::OpenInMemory();
    Automation::RegisterBuiltins();
  }
  void TearDown() override { Prefs::Close(); }
  // Ticks like the application does, one 1/60 s frame at a time; answers the frames used.
  int Run(ScenarioRunner& r, int maxFrames = 1000) {
    int frames = 0;
    while (frames < maxFrames && r.Tick(1.f / 60.f)) {
      world.Frame(1.f / 60.f);
      ++frames;
    }
    return frames;
  }
  World world;
};

TEST_F(ScenarioTest, StepsRunInOrderAcrossFrames) {
  ScenarioRunner r;
  std::string err;
  ASSERT_TRUE(r.LoadFromString(R"([{"set_pref": {"Level_key": 3, "name": "x"}}, {"wait": 0.5},
                                   {"expect": {"prefs": {"Level_key": 3, "name": "x"}}}])",
                               err))
      << err;
  int frames = Run(r);
  EXPECT_FALSE(r.failed()) << r.error();
  EXPECT_EQ(frames, 30) << "half a second of 1/60 s frames";
  EXPECT_EQ(Prefs::GetInt("Level_key"), 3);
}

TEST_F(ScenarioTest, FailedExpectationStopsWithTheStepAndPlace) {
  ScenarioRunner r;
  std::string err;
  ASSERT_TRUE(r.LoadFromString(R"({"steps": [{"expect": {"prefs": {"Level_key": 9}}}, {"wait": 5}]})", err));
  Log::SetEcho(false);
  Run(r);
  Log::SetEcho(true);
  EXPECT_TRUE(r.failed());
  EXPECT_NE(r.error().find("step 1 (expect)"), std::string::npos) << r.error();
  EXPECT_NE(r.error().find("prefs.Level_key: missing"), std::string::npos) << r.error();
}

TEST_F(ScenarioTest, MalformedScenariosAreRefusedBeforeRunning) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{", "not valid JSON"},
      {R"({"wait": 1})", "list of steps"},
      {R"([{"fly": 1}])", "unknown step \"fly\""},
      {R"([{"wait": 1, "back": true}])", "one key"},
  };
  for (auto& c : cases) {
    ScenarioRunner r;
    std::string err;
    EXPECT_FALSE(r.LoadFromString(c.text, err));
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

// Settings keys and values are bytes as the prefs command took them, and log lines carry paths: neither
// need be UTF-8, and JSON text must be.
const std::string kBadKey = "key\xff";
const std::string kBadValue = "caf\xe9";
const std::string kBadPath = "/tmp/\xc3(/state.json";
const std::string kReplacement = "\xef\xbf\xbd";  // U+FFFD

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ScenarioTest, BytesThatAreNotUtf8ReachAFailedExpectationAndTheStateAsReplacements) {
  Prefs::SetString(kBadKey, kBadValue);
  Log::SetEcho(false);
  Log::Warning("could not read " + kBadPath);
  ScenarioRunner r;
  std::string err;
  ASSERT_TRUE(r.LoadFromString(R"([{"expect": {"prefs": 5}}])", err)) << err;
  EXPECT_NO_THROW(Run(r));
  EXPECT_TRUE(r.failed());
  EXPECT_TRUE(Has(r.error(), "caf" + kReplacement)) << r.error();

  test::TempDir dir;
  EXPECT_NO_THROW(EXPECT_TRUE(WriteStateFile(dir.File("state.json"), Automation::State())));
  Log::SetEcho(true);
  const nlohmann::json state = nlohmann::json::parse(test::ReadBytes(dir.File("state.json")), nullptr, false);
  ASSERT_FALSE(state.is_discarded()) << "the state file is valid JSON, so valid UTF-8";
  EXPECT_EQ(state["prefs"].value("key" + kReplacement, ""), "caf" + kReplacement);
  EXPECT_TRUE(Has(state["log"].dump(), "/tmp/" + kReplacement)) << state["log"].dump();
}

// The game run headless on a scenario file, as `zentrilo --headless --script FILE ...` does.
class ApplicationRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::OpenInMemory();
    Log::SetEcho(false);
    Log::Clear();
  }
  void TearDown() override {
    Prefs::Close();
    Log::SetEcho(true);
  }
  // Answers the exit code; what the run printed to stderr is kept in `errors`.
  int RunScenario(const std::string& steps, std::vector<std::string> extra = {}) {
    test::WriteBytes(dir.File("scenario.json"), steps);
    std::vector<std::string> args = {"--headless", "--script", dir.File("scenario.json")};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string err;
    std::optional<Options> options = Parse(args, err);
    EXPECT_TRUE(options) << err;
    if (!options) return -1;
    std::ostringstream captured;
    std::streambuf* cerr = std::cerr.rdbuf(captured.rdbuf());
    int code = -1;
    try {
      Application app(*options);
      code = app.Run();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the run threw: " << e.what();
    }
    std::cerr.rdbuf(cerr);
    errors = captured.str();
    return code;
  }
  test::TempDir dir;
  std::string errors;
};

TEST_F(ApplicationRun, TraceAndStateOutAreValidJsonWhateverBytesTheSettingsHold) {
  Prefs::SetString(kBadKey, kBadValue);
  Log::Warning("could not read " + kBadPath);
  const std::string out = dir.File("state.json");
  EXPECT_EQ(RunScenario(R"([{"wait": 0.1}, {"log": {"step": 2}}])", {"--trace", "--state-out", out}), 0)
      << errors;
  const nlohmann::json state = nlohmann::json::parse(test::ReadBytes(out), nullptr, false);
  ASSERT_FALSE(state.is_discarded());
  EXPECT_EQ(state["prefs"].value("key" + kReplacement, ""), "caf" + kReplacement);
}

}  // namespace
}  // namespace zen
