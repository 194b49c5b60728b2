/*
 * Checks command line parsing, state matching, scenario scripts and whole runs of the application.
 * Option tests turn strings into argv and look at the result or the error text. Scenario tests
 * tick a ScenarioRunner together with a World, while application tests write the scenario to a
 * temporary directory, parse options for it, run Application and then read the exit code, the
 * captured stderr and the files written. Preferences, the log and the registered steps are reached
 * through static calls and shared by the process, so the fixtures open, clear and close what they
 * use.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "platform/app/application.h"
#include "platform/app/automation.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"
#include "platform/render/internal/gl_device.h"
#include "platform/scene/log.h"

namespace zen {
namespace {

// The argv entries point into the strings of args, which is taken by value and so lives until the
// parser returns. Adding to args after the pointers are collected could move the strings and leave
// the pointers dangling.
std::optional<Options> Parse(std::vector<std::string> args, std::string& err) {
  std::vector<char*> argv;
  // By convention argv[0] is the program name, so callers list only the real arguments.
  static std::string prog = "zentrilo";
  argv.push_back(prog.data());
  for (auto& a : args) argv.push_back(a.data());
  return ParseOptions(int(argv.size()), argv.data(), err);
}

TEST(Options, ParsesGlobalOptionsAndSubcommands) {
  std::string err;
  auto o = Parse({"--data-dir", "/tmp/x", "--headless", "--verbose", "--seed", "7", "--size", "720x1280",
                  "prefs", "get", "--yes"},
                 err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->dataDir, "/tmp/x");
  EXPECT_TRUE(o->headless);
  EXPECT_TRUE(o->verbose);
  EXPECT_FALSE(Parse({}, err)->verbose) << "quiet unless asked";
  EXPECT_EQ(*o->seed, 7u);
  EXPECT_EQ(o->width, 720);
  EXPECT_EQ(o->height, 1280);
  EXPECT_EQ(o->command, (std::vector<std::string>{"prefs", "get", "--yes"}))
      << "options after the command are its own";
}

TEST(Options, RejectsBadValues) {
  // The error is a fragment that the message must contain. Some values are picked to catch a
  // particular shortcut: 4294967836 is 2^32 + 540, which would pass as a width of 540 if cut to 32
  // bits, and 18446744073709551616 is 2^64, one more than the largest seed.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--frames"}, "needs a value"},
      {{"--frames", "abc"}, "whole number"},
      {{"--seconds", "-1"}, "non-negative"},
      {{"--size", "540"}, "WxH"},
      {{"--size", "10x10"}, "WxH"},
      {{"--bogus"}, "unknown option"},
      // Values that would never end a run.
      {{"--seconds", "nan"}, "--seconds needs"},
      {{"--seconds", "inf"}, "--seconds needs"},
      {{"--seconds", "1e300"}, "--seconds needs"},
      {{"--frames", "9223372036854775807"}, "--frames needs"},
      // Seeds beyond 64 bits, or signed, are refused rather than clamped or wrapped.
      {{"--seed", "18446744073709551616"}, "--seed needs"},
      {{"--seed", "-1"}, "--seed needs"},
      {{"--seed", "12x"}, "--seed needs"},
      {{"--fps", "0"}, "--fps needs a whole number from 1"},
      {{"--fps", "-5"}, "--fps needs"},
      {{"--size", "540x960junk"}, "WxH"},
      {{"--size", "540x"}, "WxH"},
      {{"--size", "x960"}, "WxH"},
      {{"--size", "-540x960"}, "WxH"},
      {{"--size", "16384x16384"}, "WxH"},
      {{"--size", "4294967836x960"}, "WxH"},
      {{"--data-dir", ""}, "--data-dir needs a non-empty path"},
      {{"--script", ""}, "--script needs a non-empty path"},
      {{"--state-out", ""}, "--state-out needs a non-empty path"},
  };
  for (auto& c : cases) {
    std::string err;
    // The case with a lone option has no second argument, hence the size check before the message
    // reads it.
    EXPECT_FALSE(Parse(c.args, err)) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

TEST(Options, TakesTheFullRangeOfSeedsAndSizes) {
  std::string err;
  auto o = Parse(
      {"--seed", "18446744073709551615", "--size", "8192x64", "--fps", "1000", "--seconds", "86400"}, err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(*o->seed, UINT64_MAX) << "seeds above 2^63 - 1 are their own seeds";
  EXPECT_EQ(o->width, 8192);
  EXPECT_EQ(o->height, 64);
  EXPECT_EQ(o->fps, 1000);
  // These are 2^63 and 2^63 + 1. Clamping to a signed 64-bit integer or going through a double
  // would turn both into the same seed.
  auto a = Parse({"--seed", "9223372036854775808"}, err), b = Parse({"--seed", "9223372036854775809"}, err);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a->seed, *b->seed);
}

TEST(Automation, MatchesSubsetsOfTheState) {
  auto actual = nlohmann::json::parse(R"({"a": 1, "b": {"c": [1, 2], "d": "x"}, "f": 0.5})");
  std::string where;
  // Keys that the expected object leaves out, here a and b.c, are not compared.
  EXPECT_TRUE(Automation::Matches(nlohmann::json::parse(R"({"b": {"d": "x"}, "f": 0.5})"), actual, where));
  EXPECT_FALSE(Automation::Matches(nlohmann::json::parse(R"({"b": {"d": "y"}})"), actual, where));
  // Searching backwards from position 0 can match only at the start, so this tests that the text
  // begins with the path.
  EXPECT_EQ(where.rfind("b.d", 0), 0u) << where;
  EXPECT_FALSE(Automation::Matches(nlohmann::json::parse(R"({"z": 1})"), actual, where));
  EXPECT_EQ(where, "z: missing");
}

class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::OpenInMemory();
    // Loading refuses step names it does not know, so the steps must be registered before a
    // scenario is read.
    Automation::RegisterBuiltins();
  }
  void TearDown() override { Prefs::Close(); }
  // Ticks like the application does, one 1/60 s frame at a time; answers the frames used.
  int Run(ScenarioRunner& r, int maxFrames = 1000) {
    int frames = 0;
    // Tick runs before the world's frame, and the call that returns false adds no frame. The limit
    // ends the loop for a scenario that would not finish.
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
  // Exactly 30 frames also shows that set_pref and expect take no frame of their own.
  int frames = Run(r);
  EXPECT_FALSE(r.failed()) << r.error();
  EXPECT_EQ(frames, 30) << "half a second of 1/60 s frames";
  EXPECT_EQ(Prefs::GetInt("Level_key"), 3);
}

TEST_F(ScenarioTest, FailedExpectationStopsWithTheStepAndPlace) {
  ScenarioRunner r;
  std::string err;
  // The steps may also come wrapped in an object, as here. The long wait after the failing step
  // would show up as extra frames if the run went on.
  ASSERT_TRUE(r.LoadFromString(R"({"steps": [{"expect": {"prefs": {"Level_key": 9}}}, {"wait": 5}]})", err));
  Log::SetEcho(false);
  Run(r);
  Log::SetEcho(true);
  EXPECT_TRUE(r.failed());
  // Steps are numbered from 1 in messages.
  EXPECT_NE(r.error().find("step 1 (expect)"), std::string::npos) << r.error();
  EXPECT_NE(r.error().find("prefs.Level_key: missing"), std::string::npos) << r.error();
}

TEST_F(ScenarioTest, MalformedScenariosAreRefusedBeforeRunning) {
  struct Case {
    // A std::string rather than a pointer, because the last case is built at run time. Its 100000
    // nested lists must be turned down by the depth limit instead of exhausting the stack of a
    // recursive parser.
    std::string text;
    const char* error;
  } cases[] = {
      {"{", "not valid JSON"},
      {R"({"wait": 1})", "list of steps"},
      {R"([{"fly": 1}])", "unknown step \"fly\""},
      {R"([{"wait": 1, "back": true}])", "one key"},
      {R"([{"expect_quit": 1}, {"wait": 1}])", "expect_quit must be the last step"},
      {"[" + std::string(100000, '[') + std::string(100000, ']') + "]", "nests deeper than 64 levels"},
  };
  for (auto& c : cases) {
    ScenarioRunner r;
    std::string err;
    // The refusal comes from loading, so not even the valid steps ahead of a bad one get to run.
    EXPECT_FALSE(r.LoadFromString(c.text, err));
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

TEST_F(ScenarioTest, LoadingADirectorySaysSo) {
  test::TempDir dir;
  ScenarioRunner r;
  std::string err;
  // On Linux a directory can be opened for reading and fails only later, so it needs a message of
  // its own.
  EXPECT_FALSE(r.Load(dir.path(), err));
  EXPECT_NE(err.find("is a directory"), std::string::npos) << err;
  EXPECT_FALSE(r.Load(dir.File("missing.json"), err));
  EXPECT_NE(err.find("No such file"), std::string::npos) << err;
}

// A setting the game could never hold is refused, naming the key, and nothing of the step is stored.
TEST_F(ScenarioTest, SetPrefRefusesValuesThatDoNotFitTheirType) {
  // The integers lie one past each end of the 32-bit range, or far beyond it. The large decimals
  // are valid JSON numbers but exceed the largest float, about 3.4028e38.
  struct Case {
    const char* value;
    const char* error;
  } cases[] = {
      {"2147483648", "2147483648 does not fit a 32-bit integer"},
      {"-2147483649", "-2147483649 does not fit a 32-bit integer"},
      {"18446744073709551615", "18446744073709551615 does not fit a 32-bit integer"},
      {"1e300", "1e+300 is not a finite float"},
      {"-1e39", "-1e+39 is not a finite float"},
      {"null", "needs a number, a string or a boolean"},
      {"[1]", "needs a number, a string or a boolean"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ScenarioRunner r;
    std::string err;
    // A_first is valid and sorts ahead of Level_key, so a step that stored values as it checked
    // them would leave it behind.
    const std::string steps = std::string(R"([{"set_pref": {"A_first": 1, "Level_key": )") + c.value + "}}]";
    // Loading accepts these steps; the values are checked when the step runs.
    ASSERT_TRUE(r.LoadFromString(steps, err)) << err;
    Log::SetEcho(false);
    Run(r);
    Log::SetEcho(true);
    EXPECT_TRUE(r.failed());
    EXPECT_NE(r.error().find(std::string("set_pref: Level_key: ") + c.error), std::string::npos) << r.error();
    EXPECT_TRUE(Prefs::All().empty()) << "the step stores all of its values or none";
  }
  ScenarioRunner r;
  std::string err;
  // The limits themselves must pass: both ends of the 32-bit range and a number just below the
  // largest float. A boolean is stored as the integer 1.
  ASSERT_TRUE(r.LoadFromString(
      R"([{"set_pref": {"a": 2147483647, "b": -2147483648, "c": 3.4e38, "d": true}}])", err));
  Run(r);
  EXPECT_FALSE(r.failed()) << r.error();
  EXPECT_EQ(Prefs::GetInt("a"), 2147483647);
  EXPECT_EQ(Prefs::GetInt("b"), -2147483648);
  EXPECT_EQ(Prefs::GetFloat("c"), 3.4e38f);
  EXPECT_EQ(Prefs::GetInt("d"), 1);
}

// Settings keys and values are bytes as the prefs command took them, and log lines carry paths: neither
// need be UTF-8, and JSON text must be.
const std::string kBadKey = "key\xff";
// E9 announces a three byte sequence that the end of the string cuts off. The FF in the key above
// cannot occur in UTF-8 at all.
const std::string kBadValue = "caf\xe9";
// C3 announces a second byte, but the parenthesis is not a continuation byte.
const std::string kBadPath = "/tmp/\xc3(/state.json";
const std::string kReplacement = "\xef\xbf\xbd";  // U+FFFD

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ScenarioTest, BytesThatAreNotUtf8ReachAFailedExpectationAndTheStateAsReplacements) {
  Prefs::SetString(kBadKey, kBadValue);
  Log::SetEcho(false);
  Log::Warning("could not read " + kBadPath);
  ScenarioRunner r;
  std::string err;
  // Comparing all preferences with a number is bound to fail, and the message then has to print
  // the stored values, which brings the bad bytes into the error text.
  ASSERT_TRUE(r.LoadFromString(R"([{"expect": {"prefs": 5}}])", err)) << err;
  // By default nlohmann::json throws when it dumps a string that is not UTF-8, so an unreplaced
  // byte would surface here as an exception.
  EXPECT_NO_THROW(Run(r));
  EXPECT_TRUE(r.failed());
  EXPECT_TRUE(Has(r.error(), "caf" + kReplacement)) << r.error();

  test::TempDir dir;
  EXPECT_NO_THROW(EXPECT_TRUE(WriteStateFile(dir.File("state.json"), Automation::State())));
  Log::SetEcho(true);
  // With exceptions turned off, a parse failure comes back as a discarded value that the next line
  // can test.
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
    // The game quits by itself, as its exit prompt does.
    Automation::RegisterStep("quit_now", [](const nlohmann::json&, StepContext&) {
      Application::Quit();
      return StepStatus::Done;
    });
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
    // ASSERT macros work only in functions that return void, so the early exit is written out
    // here.
    if (!options) return -1;
    std::ostringstream captured;
    // The old buffer has to be back in place before captured is destroyed, or cerr would write
    // into a dead stream. Exceptions are therefore caught below and not passed on.
    std::streambuf* cerr = std::cerr.rdbuf(captured.rdbuf());
    int code = -1;
    try {
      // The application is destroyed at the end of the try block, while stderr is still captured,
      // so what it prints on shutdown is kept too.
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
  // The run works on the preferences that SetUp opened, so this entry turns up in its state file.
  Prefs::SetString(kBadKey, kBadValue);
  Log::Warning("could not read " + kBadPath);
  const std::string out = dir.File("state.json");
  EXPECT_EQ(RunScenario(R"([{"wait": 0.1}, {"log": {"step": 2}}])", {"--trace", "--state-out", out}), 0)
      << errors;
  const nlohmann::json state = nlohmann::json::parse(test::ReadBytes(out), nullptr, false);
  ASSERT_FALSE(state.is_discarded());
  EXPECT_EQ(state["prefs"].value("key" + kReplacement, ""), "caf" + kReplacement);
}

// An unfinished scenario proves nothing: its later steps never ran and its expectations were never checked.
TEST_F(ApplicationRun, AScenarioThatDoesNotReachItsEndFailsAndSaysWhere) {
  // The step in progress counts as left: a run that stops in step 2 of 3 has 2 of 3 steps left.
  struct Case {
    const char* steps;
    std::vector<std::string> options;
    const char* message;
  } cases[] = {
      {R"([{"wait": 5}, {"expect": {"frame": -1}}])",
       {"--seconds", "0.5"},
       "--seconds 0.5 ended the run in step 1 of 2 (wait), with 2 of 2 steps left"},
      {R"([{"wait": 0.05}, {"wait": 5}, {"log": "never"}])",
       {"--frames", "10"},
       "--frames 10 ended the run in step 2 of 3 (wait), with 2 of 3 steps left"},
      {R"([{"quit_now": true}, {"wait": 1}])",
       {},
       "the game quit in step 2 of 2 (wait), with 1 of 2 steps left"},
      {R"([{"expect_quit": 0.2}])", {}, "step 1 (expect_quit): the game did not quit within 0.2 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    EXPECT_EQ(RunScenario(c.steps, c.options), 1);
    EXPECT_TRUE(Has(errors, c.message)) << errors;
  }
  // The counterparts that must succeed: a quit that the last step waits for, and a time limit that
  // lies beyond the end of the scenario.
  EXPECT_EQ(RunScenario(R"([{"wait": 0.1}, {"quit_now": true}, {"expect_quit": 1}])"), 0) << errors;
  EXPECT_EQ(RunScenario(R"([{"wait": 0.1}])", {"--seconds", "0.2"}), 0) << errors;
}

// A window whose frames the graphics device cannot draw is a failed run, never a silent one. The
// device here loses its scene targets (their buffers are gone), as a phone's driver that cannot
// make them does; the next frame cannot be drawn.
TEST_F(ApplicationRun, AFrameTheDeviceCannotDrawFailsTheRun) {
  Automation::RegisterStep("lose_scene_targets", [](const nlohmann::json&, StepContext& ctx) {
    internal::GlDevice* d = internal::GlDevice::Get();
    // Without a GL context the step fails with a text that the test recognises below, and the test
    // is then skipped instead of failed.
    if (!d) {
      ctx.error = "no graphics device";
      return StepStatus::Failed;
    }
    d->sceneColorRb = d->sceneDepthRb = 0;
    d->width = 0;  // made again in the next frame, without buffers
    return StepStatus::Done;
  });
  // The first wait lets frames be drawn normally, and the second one provides the frame that has
  // to fail after the targets are lost.
  const int code = RunScenario(R"([{"wait": 0.05}, {"lose_scene_targets": true}, {"wait": 0.5}])",
                               {"--draw", "--size", "320x480"});
  if (Has(errors, "no graphics device")) GTEST_SKIP() << "no GL context can be created here";
  EXPECT_EQ(code, 1) << errors;
  EXPECT_TRUE(Has(errors, "the graphics device cannot draw a 320x480 frame")) << errors;
  EXPECT_TRUE(Log::Contains("the device cannot make a 320x480 scene target"));
}

TEST_F(ApplicationRun, AStateFileThatCannotBeWrittenFailsTheRun) {
  // One path lies in a directory that does not exist, the other is itself a directory.
  for (const std::string& out : {dir.File("missing/state.json"), dir.path()}) {
    SCOPED_TRACE(out);
    // Cleared on each round so that a line from the previous path cannot satisfy the check.
    Log::Clear();
    // The scenario itself succeeds, so the exit code can come only from the state file.
    EXPECT_EQ(RunScenario(R"([{"wait": 0.05}])", {"--state-out", out}), 1);
    EXPECT_TRUE(Has(errors, "the state could not be written to " + out)) << errors;
    EXPECT_TRUE(Log::Contains("cannot write the state to " + out + ": "));
  }
}

TEST_F(ApplicationRun, AScreenshotThatCannotBeWrittenSaysWhichFileAndWhy) {
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {{dir.File("missing/shot.png"), "No such file or directory"}, {dir.path(), "Is a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(RunScenario(R"([{"screenshot": ")" + c.path + R"("}])"), 1);
    EXPECT_TRUE(Has(errors, "cannot write '" + c.path + "': " + c.reason)) << errors;
    // The run has no --draw and begins with the screenshot, yet the message must give the reason
    // for the file and not a missing picture.
    EXPECT_FALSE(Has(errors, "nothing has been rendered")) << errors;
  }
}

TEST_F(ScenarioTest, AScenarioFileIsReadWithinItsSizeLimit) {
  ScenarioRunner r;
  std::string err;
  // /dev/zero reports no useful size, so the limit has to apply to the bytes actually read.
  EXPECT_FALSE(r.Load("/dev/zero", err)) << "an endless file is not read until memory runs out";
  EXPECT_NE(err.find("/dev/zero: is larger than"), std::string::npos) << err;
  EXPECT_FALSE(r.Load("/nonexistent/s.json", err));
  EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
}

TEST_F(ScenarioTest, StepOptionsOfTheWrongTypeOrRangeFailTheStepNamingIt) {
  // These scenarios load and fail only when the step runs. That includes timeout on a wait:
  // loading lets this key through, unlike the back key in the malformed cases, and the step then
  // refuses it.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"([{"wait": "x"}])", "step 1 (wait): seconds: must be a number from 0 to 36000"},
      {R"([{"wait": -1}])", "step 1 (wait): seconds"},
      {R"([{"wait": 1e300}])", "step 1 (wait): seconds"},
      {R"([{"log": 1}, {"wait": 1, "timeout": 3}])", "step 2 (wait): timeout: is unknown"},
  };
  Log::SetEcho(false);
  for (auto& c : cases) {
    ScenarioRunner r;
    std::string err;
    ASSERT_TRUE(r.LoadFromString(c.text, err)) << err;
    // Run stops at 1000 frames, so a step that took the bad value and kept waiting would show as a
    // large count.
    EXPECT_LT(Run(r), 5) << c.text << ": fails at once, without hanging";
    EXPECT_TRUE(r.failed()) << c.text;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
  }
  Log::SetEcho(true);
}

}  // namespace
}  // namespace zen
