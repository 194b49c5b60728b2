// The automation interface: a scenario is a JSON list of steps ({"press": "PlayButton"},
// {"wait": 1.5}, {"screenshot": "out.png"}, {"set_pref": {"Level_key": 3}}, {"back": true},
// {"expect": {...}}, {"expect_quit": 1.0}) run frame by frame through the real input path, and a JSON state
// of the game that modules fill in. Engine modules and the game register further steps and state.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/scene/data_reader.h"

namespace zen {

enum class StepStatus { Running, Done, Failed };

/// What a running step knows about itself.
struct StepContext {
  int frame = 0;           // frames since the step began (0 on its first tick)
  double elapsed = 0;      // game seconds since the step began
  std::string error;       // set by a failing step
  nlohmann::json scratch;  // a step's own memory between ticks
  nlohmann::json options;  // the step object's other keys ({"until": "gameover", "timeout": 60})

  /// Checked reading of the step's argument and options: a failure is kept in `error` as
  /// "<option>: <problem>", and the runner adds the step's number and kind.
  DataReader Read() { return DataReader::Collecting(error); }
};

/// The longest a scenario step may wait for anything, in game seconds (ten hours, as long as the
/// longest soak battle).
constexpr double kMaxStepSeconds = 36000;

class Automation {
 public:
  /// Runs one tick of a step: called before every frame until it answers Done or Failed.
  using StepFn = std::function<StepStatus(const nlohmann::json& arg, StepContext& ctx)>;
  /// Adds to the state object (e.g. state["level"] = 3).
  using StateFn = std::function<void(nlohmann::json& state)>;

  static void RegisterStep(const std::string& name, StepFn fn);
  static void RegisterState(const std::string& owner, StateFn fn);
  /// The whole state as the registered providers describe it, plus settings and log lines.
  static nlohmann::json State();
  /// True when `actual` contains everything in `expected` (objects by key, recursively; other values equal).
  static bool Matches(const nlohmann::json& expected, const nlohmann::json& actual, std::string& where);
  /// Registers the steps every build has (wait, set_pref, back, expect, expect_quit, log).
  static void RegisterBuiltins();
};

/// Drives a scenario file; the application ticks it before each frame.
class ScenarioRunner {
 public:
  /// Loads steps from a file: a JSON list, or an object with a "steps" list.
  bool Load(const std::string& path, std::string& error);
  bool LoadFromString(const std::string& text, std::string& error);
  /// Advances the current step; answers false once every step is done or one failed.
  bool Tick(float dt);
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  size_t stepIndex() const { return index_; }
  /// True when the scenario stands in its last step, {"expect_quit": seconds}, which the game quitting
  /// by itself completes.
  bool AwaitsQuit() const;
  /// Where an unfinished scenario stopped and how many steps it had left, for the error line.
  std::string Progress() const;
  /// Called after each finished step (the application writes the trace state).
  std::function<void(size_t index)> onStepDone;

 private:
  std::vector<nlohmann::json> steps_;
  size_t index_ = 0;
  StepContext ctx_;
  bool failed_ = false;
  std::string error_;
};

/// Writes `state` as pretty JSON to `path` (atomically, through a temporary file).
bool WriteStateFile(const std::string& path, const nlohmann::json& state);

/// `value` as JSON text (`indent` as nlohmann's dump). Settings keys and values, log lines and paths are
/// bytes from outside: whatever is not UTF-8 becomes U+FFFD instead of aborting the dump. Every JSON
/// that leaves the game goes through here.
std::string DumpJson(const nlohmann::json& value, int indent = -1);

}  // namespace zen
