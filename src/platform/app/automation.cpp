/*
 * Drives the running game through JSON scenarios and gathers its state into one JSON object for
 * checking and saving. Step functions and state providers sit in two process-wide registries; a
 * scenario is checked against the step registry when it is loaded, so its steps must be registered
 * by then. Tick calls the current step until it reports done or failed, handing it a context that
 * counts the frames and seconds of that step alone. The "expect" step compares part of the same
 * snapshot that State() answers to other callers.
 */
#include "platform/app/automation.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/input/input_feed.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/sdk/haptics.h"
#include "platform/sdk/metrics_sdk.h"
#include "platform/sdk/sdk.h"

namespace zen {
namespace {
// Created on the first call, so registration works even from another file's static initialisers,
// whatever order they run in.
std::map<std::string, Automation::StepFn>& Steps() {
  static std::map<std::string, Automation::StepFn> s;
  return s;
}
// A vector keeps registration order, and State() calls the providers in that order, so a later one
// can overwrite a key set by an earlier one.
std::vector<std::pair<std::string, Automation::StateFn>>& Providers() {
  static std::vector<std::pair<std::string, Automation::StateFn>> p;
  return p;
}

constexpr const char* kExpectQuit = "expect_quit";

// Why a set_pref value cannot be stored as the setting a player's game would hold, or empty.
std::string PrefValueProblem(const nlohmann::json& v) {
  // Tested before the signed case, because is_number_integer() is also true for unsigned values
  // and a very large one would wrap when read as int64_t. For example, 4294967295 exceeds
  // 2147483647 and is refused.
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() <= uint64_t(INT_MAX)) return {};
    return DumpJson(v) + " does not fit a 32-bit integer";
  }
  if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    if (i >= INT_MIN && i <= INT_MAX) return {};
    return DumpJson(v) + " does not fit a 32-bit integer";
  }
  if (v.is_number()) {
    const double d = v.get<double>();
    // 1e300 is finite as a double but not as a float, so both are tested.
    if (std::isfinite(d) && std::isfinite(float(d))) return {};
    return DumpJson(v) + " is not a finite float";
  }
  if (v.is_string() || v.is_boolean()) return {};
  return "needs a number, a string or a boolean";
}

// Expects a value that PrefValueProblem accepted: the cast to int relies on the range check, and
// the last line throws for anything but a string. The JSON type picks the stored type, so 3 is
// stored as an int, 3.0 as a float and true as the int 1.
bool StorePref(const std::string& key, const nlohmann::json& v) {
  if (v.is_number_integer()) return Prefs::SetInt(key, int(v.get<int64_t>()));
  if (v.is_number()) return Prefs::SetFloat(key, v.get<float>());
  if (v.is_boolean()) return Prefs::SetInt(key, v.get<bool>() ? 1 : 0);
  return Prefs::SetString(key, v.get<std::string>());
}
}  // namespace

void Automation::RegisterStep(const std::string& name, StepFn fn) { Steps()[name] = std::move(fn); }

void Automation::RegisterState(const std::string& owner, StateFn fn) {
  for (auto& [o, f] : Providers())
    if (o == owner) {
      // Replacing in place keeps an owner that registers again from having its former function
      // called as well.
      f = std::move(fn);
      return;
    }
  Providers().emplace_back(owner, std::move(fn));
}

nlohmann::json Automation::State() {
  nlohmann::json s = nlohmann::json::object();
  s["frame"] = Time::frameCount();
  s["time"] = Time::time();
  // Providers write straight into the top level. They can replace "frame" and "time", but the
  // sections added below replace provider keys of the same name.
  for (auto& [owner, fn] : Providers()) fn(s);
  nlohmann::json prefs = nlohmann::json::object();
  for (auto& e : Prefs::All()) {
    switch (e.type) {
      case PrefType::Int:
        prefs[e.key] = Prefs::GetInt(e.key);
        break;
      case PrefType::Float:
        prefs[e.key] = Prefs::GetFloat(e.key);
        break;
      case PrefType::String:
        prefs[e.key] = Prefs::GetString(e.key);
        break;
    }
  }
  s["prefs"] = prefs;
  nlohmann::json pulses = nlohmann::json::array();
  // Pulses are read only from the desktop implementation; with another one the list stays empty,
  // but the key is still present.
  if (auto* h = dynamic_cast<DesktopHaptics*>(&Sdk::haptics()))
    for (auto& p : h->pulses()) pulses.push_back(std::string(ToString(p.pulse)));
  s["haptics"] = pulses;
  nlohmann::json events = nlohmann::json::array();
  if (auto* m = dynamic_cast<DesktopMetricsSdk*>(&Sdk::metrics())) {
    for (auto& e : m->events()) {
      nlohmann::json params = nlohmann::json::object();
      // The visitor assigns whichever type the parameter holds, so a number stays a number in the
      // JSON.
      for (auto& p : e.params) std::visit([&](auto&& v) { params[p.key] = v; }, p.value);
      events.push_back({{"name", e.name}, {"params", params}});
    }
  }
  s["analytics"] = events;
  nlohmann::json log = nlohmann::json::array();
  for (auto& l : Log::Lines()) log.push_back(std::string(ToString(l.level)) + ": " + l.text);
  s["log"] = log;
  return s;
}

// Objects match as subsets: extra keys in the actual value are ignored, and an empty object
// matches any object. Arrays must be equal as a whole. The path in `where` is built while the
// recursion unwinds, so a missing nested key reads "prefs.coins: missing".
bool Automation::Matches(const nlohmann::json& expected, const nlohmann::json& actual, std::string& where) {
  if (expected.is_object()) {
    if (!actual.is_object()) {
      where = "expected an object";
      return false;
    }
    for (auto& [k, v] : expected.items()) {
      // The const operator[] used below requires the key to exist.
      if (!actual.contains(k)) {
        where = k + ": missing";
        return false;
      }
      std::string inner;
      if (!Matches(v, actual[k], inner)) {
        where = k + (inner.empty() ? "" : "." + inner);
        return false;
      }
    }
    return true;
  }
  if (expected.is_number() && actual.is_number()) {
    // The tolerance lets a value that was stored as a float match its decimal form: 0.1 comes back
    // as about 0.1000000015.
    if (std::abs(expected.get<double>() - actual.get<double>()) <= 1e-6) return true;
    where = "is " + DumpJson(actual) + ", expected " + DumpJson(expected);
    return false;
  }
  if (expected != actual) {
    where = "is " + DumpJson(actual) + ", expected " + DumpJson(expected);
    return false;
  }
  return true;
}

void Automation::RegisterBuiltins() {
  RegisterStep("wait", [](const nlohmann::json& arg, StepContext& ctx) {
    double seconds = 0;
    if (!ctx.Read().Known(ctx.options, {}) ||
        !ctx.Read().Double({{"seconds", arg}}, "seconds", seconds, 0, kMaxStepSeconds))
      return StepStatus::Failed;
    // The small margin absorbs rounding in the summed frame times. With frames of 0.5 s, a wait of
    // 1 sees 0, 0.5 and 1.0 and is done on its third call; a wait of 0 is done at once.
    return ctx.elapsed + 1e-9 >= seconds ? StepStatus::Done : StepStatus::Running;
  });
  RegisterStep("set_pref", [](const nlohmann::json& arg, StepContext& ctx) {
    if (!arg.is_object()) {
      ctx.error = "set_pref needs an object of keys";
      return StepStatus::Failed;
    }
    // Every value is checked before any is stored, so a refused step leaves the store as it was.
    for (auto& [k, v] : arg.items()) {
      if (std::string problem = PrefValueProblem(v); !problem.empty()) {
        ctx.error = "set_pref: " + k + ": " + problem;
        return StepStatus::Failed;
      }
    }
    for (auto& [k, v] : arg.items()) {
      // A failed write stops the loop here, and the keys stored before it remain stored.
      if (!StorePref(k, v)) {
        ctx.error = "set_pref: " + k + " could not be stored (the log says why)";
        return StepStatus::Failed;
      }
    }
    return StepStatus::Done;
  });
  // {"expect_quit": seconds}: the last step of a scenario that ends with the game quitting by itself.
  RegisterStep(kExpectQuit, [](const nlohmann::json& arg, StepContext& ctx) {
    // The type is tested first because get<double>() throws for a value that is not a number.
    if (!arg.is_number() || !std::isfinite(arg.get<double>()) || arg.get<double>() < 0) {
      ctx.error = "expect_quit needs seconds";
      return StepStatus::Failed;
    }
    // This step never reports Done. It succeeds when the run ends while it is still waiting, which
    // AwaitsQuit() lets the caller recognise.
    if (ctx.elapsed + 1e-9 < arg.get<double>()) return StepStatus::Running;
    ctx.error = "the game did not quit within " + DumpJson(arg) + " s";
    return StepStatus::Failed;
  });
  RegisterStep("back", [](const nlohmann::json&, StepContext& ctx) {
    // One frame for the press to be seen, one for whatever it opens to settle.
    if (ctx.frame == 0) InputFeed::Back();
    return ctx.frame >= 1 ? StepStatus::Done : StepStatus::Running;
  });
  RegisterStep("expect", [](const nlohmann::json& arg, StepContext& ctx) {
    std::string where;
    // Compared once, with no retry, so a change that takes time needs a "wait" step before this
    // one.
    if (Matches(arg, State(), where)) return StepStatus::Done;
    ctx.error = "expect failed: " + where;
    return StepStatus::Failed;
  });
  RegisterStep("log", [](const nlohmann::json& arg, StepContext&) {
    Log::Info(arg.is_string() ? arg.get<std::string>() : DumpJson(arg));
    return StepStatus::Done;
  });
}

bool ScenarioRunner::Load(const std::string& path, std::string& error) {
  // A scenario is a few KB; the cap keeps a device or a huge file from being read without end.
  auto text = ReadTextFile(path, error);
  if (!text) {
    error = "the scenario " + error;
    return false;
  }
  return LoadFromString(*text, error);
}

bool ScenarioRunner::LoadFromString(const std::string& text, std::string& error) {
  auto parsed = ParseJson(text, error);
  if (!parsed) {
    error = "the scenario " + (error == "not valid JSON" ? std::string("is not valid JSON") : error);
    return false;
  }
  nlohmann::json j = std::move(*parsed);
  // Both a bare list and an object with a "steps" list are accepted.
  if (j.is_object() && j.contains("steps")) j = j["steps"];
  if (!j.is_array()) {
    error = "a scenario is a list of steps";
    return false;
  }
  // If a later step is refused, the list holds only the steps before it, so a runner whose load
  // failed must not be ticked.
  steps_.clear();
  for (size_t i = 0; i < j.size(); ++i) {
    auto& s = j[i];
    if (!s.is_object() || s.empty()) {
      error = "step " + std::to_string(i + 1) + " must be an object with one key";
      return false;
    }
    // One key names the step; any others are its options.
    std::string name;
    int named = 0;
    for (auto& [k, v] : s.items())
      if (Steps().count(k)) {
        name = k;
        ++named;
      }
    // {"wait": 1, "back": true} names two registered steps and is refused. With none registered
    // the message quotes the object's first key, which exists because empty objects were turned
    // away above.
    if (named != 1) {
      error = "step " + std::to_string(i + 1) + ": " +
              (named == 0 ? "unknown step \"" + s.begin().key() + "\""
                          : std::string("names more than one step (one key per step)"));
      return false;
    }
    // Steps placed after it could never run, since it either waits or fails.
    if (name == kExpectQuit && i + 1 != j.size()) {
      error = "step " + std::to_string(i + 1) + ": expect_quit must be the last step";
      return false;
    }
    nlohmann::json step = {{"name", name}, {"arg", s[name]}, {"options", s}};
    // "options" began as a copy of the whole step; removing the name leaves just the extra keys.
    step["options"].erase(name);
    steps_.push_back(std::move(step));
  }
  index_ = 0;
  ctx_ = {};
  return true;
}

bool ScenarioRunner::AwaitsQuit() const {
  // The index comparison also guards the lookup: it is false for an empty list and once every step
  // is finished.
  return index_ + 1 == steps_.size() && steps_[index_]["name"] == kExpectQuit;
}

std::string ScenarioRunner::Progress() const {
  const size_t total = steps_.size();
  std::string where = index_ < total ? "step " + std::to_string(index_ + 1) + " of " + std::to_string(total) +
                                           " (" + steps_[index_]["name"].get<std::string>() + ")"
                                     : "its end";
  // The current step counts as left: at index 2 of 5 this gives "step 3 of 5 (...), with 3 of 5
  // steps left".
  return where + ", with " + std::to_string(total - index_) + " of " + std::to_string(total) + " steps left";
}

// Answers true while a step is still waiting, and false both at the end and after a failure;
// failed() tells the two apart.
bool ScenarioRunner::Tick(float dt) {
  while (!failed_ && index_ < steps_.size()) {
    auto& step = steps_[index_];
    const std::string name = step["name"].get<std::string>();
    ctx_.options = step["options"];
    // Loading accepted only registered names. For an unknown one, operator[] would insert an empty
    // function, and calling that throws.
    StepStatus st = Steps()[name](step["arg"], ctx_);
    if (st == StepStatus::Running) {
      // Counted after the call, so a step sees frame 0 and elapsed 0 the first time it runs.
      ctx_.frame++;
      ctx_.elapsed += dt;
      return true;
    }
    if (st == StepStatus::Failed) {
      failed_ = true;
      error_ = "step " + std::to_string(index_ + 1) + " (" + name + "): " + ctx_.error;
      Log::Error(error_);
      return false;
    }
    // Called before the index moves on, so the callback receives the finished step's index.
    if (onStepDone) onStepDone(index_);
    ++index_;
    ctx_ = {};
    // An instant step lets the next one start in the same tick; a waiting step yields the frame.
  }
  return false;
}

std::string DumpJson(const nlohmann::json& value, int indent) {
  // Invalid UTF-8 in a string is replaced; the default handler would throw.
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Writes a temporary file next to the target and renames it, so a failed write leaves the previous
// file at `path` untouched.
bool WriteStateFile(const std::string& path, const nlohmann::json& state) {
  const std::string tmp = path + ".tmp";
  // The error number arrives by value, because std::remove may change errno before the message is
  // built.
  auto fail = [&](int error) {
    std::remove(tmp.c_str());
    Log::Error("cannot write the state to " + path + ": " + std::strerror(error));
    return false;
  };
  {
    std::ofstream out(tmp);
    if (!out) return fail(errno);
    out << DumpJson(state, 2) << "\n";
    // Closing flushes the buffer, so a failure such as a full disk shows in the check below,
    // before the rename.
    out.close();
    if (!out) return fail(errno);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
  return true;
}

}  // namespace zen
