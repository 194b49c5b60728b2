#include "platform/app/application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/web/browser.h"
#endif

#include "platform/app/platform_loop.h"
#include "platform/app/ui_steps.h"
#include "platform/prefs/data_dir.h"
#include "platform/prefs/event_log.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_cli.h"
#include "platform/render/renderer.h"
#include "platform/scene/log.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/sdk/ads_sdk.h"
#include "platform/sdk/share_service.h"

namespace zen {
namespace {
std::map<int, World::SceneBuilder>& SceneBuilders() {
  static std::map<int, World::SceneBuilder> b;
  return b;
}
}  // namespace

Application::Application(Options options) : options_(std::move(options)) {
  current_ = this;
  quit_ = false;
  Time::Reset();
  if (options_.seed) Random::InitState(*options_.seed);
  world_ = std::make_unique<World>();
  world_->MakeCurrent();
  for (auto& [index, builder] : SceneBuilders()) world_->SetSceneBuilder(index, builder);
  if (SceneBuilders().empty()) world_->SetSceneBuilder(0, [](World&) {});
}

Application::~Application() {
  world_.reset();
  platform_.reset();
  if (current_ == this) current_ = nullptr;
}

void Application::Quit(int exitCode) {
  quit_ = true;
  if (exitCode != 0) exitCode_ = exitCode;
}

bool Application::WriteState() {
  if (options_.stateOut.empty() || WriteStateFile(options_.stateOut, Automation::State())) return true;
  stateFailed_ = true;
  return false;
}

void Application::RegisterScene(int index, World::SceneBuilder builder) {
  SceneBuilders()[index] = std::move(builder);
}

void Application::Step(float dt) {
  if (platform_ && !platform_->PumpEvents()) Quit();
  if (beforeFrame) beforeFrame();
  if (scenario_ && !scenario_->Tick(dt)) {
    if (scenario_->failed()) {
      std::cerr << "zentrilo: " << scenario_->error() << "\n";
      Quit(1);
    } else {
      Quit(0);
    }
    scenario_.reset();
  }
  world_->Frame(dt);
  // A window whose frames cannot be drawn is a failed run, not a silent one.
  if (auto* r = world_->GetSubsystem<Renderer>(); r && r->targetsFailed()) {
    std::cerr << "zentrilo: the graphics device cannot draw a " << options_.width << "x" << options_.height
              << " frame\n";
    Quit(1);
  }
}

bool Application::LimitReached(long frames, double seconds) const {
  if (options_.frames && frames >= *options_.frames) return true;
  if (options_.seconds && seconds + 1e-9 >= *options_.seconds) return true;
  return false;
}

std::string Application::LimitName(long frames) const {
  if (options_.frames && frames >= *options_.frames) return "--frames " + std::to_string(*options_.frames);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", options_.seconds.value_or(0));
  return std::string("--seconds ") + seconds;
}

int Application::Run() {
  exitCode_ = 0;
  stateFailed_ = false;
  cutOffBy_.clear();
  // Engine subsystems and the window exist before any scene object asks for them.
  platform_ = std::make_unique<PlatformLoop>();
  if (!platform_->Open(options_, *world_)) {
    std::cerr << "zentrilo: no window could be opened (is there a display?); try --headless\n";
    return 1;
  }
  Automation::RegisterBuiltins();
  RegisterUiSteps();
  // The game registers its own steps while its scene is built, so the scenario is read after.
  world_->LoadSceneImmediate(0);
  if (!options_.script.empty()) {
    scenario_ = std::make_unique<ScenarioRunner>();
    std::string error;
    if (!scenario_->Load(options_.script, error)) {
      std::cerr << "zentrilo: " << error << "\n";
      return 2;
    }
    if (options_.trace) scenario_->onStepDone = [this](size_t) { WriteState(); };
  }
  if (options_.script.empty() && options_.demo && !demoScenario_.empty()) {
    scenario_ = std::make_unique<ScenarioRunner>();
    std::string error;
    if (!scenario_->LoadFromString(demoScenario_, error)) {
      std::cerr << "zentrilo: demo: " << error << "\n";
      return 2;
    }
  }
  int code = Loop();
  // Steps never run and expectations never checked prove nothing: a scenario that did not reach its end
  // fails, unless its last step was waiting for the game to quit and it did.
  if (scenario_ && !(quit_ && scenario_->AwaitsQuit())) {
    const std::string by = cutOffBy_.empty() ? "the game quit" : cutOffBy_ + " ended the run";
    const std::string message = "the scenario did not finish: " + by + " in " + scenario_->Progress();
    Log::Error(message);
    std::cerr << "zentrilo: " << message << "\n";
    if (code == 0) code = 1;
  }
  scenario_.reset();
  if (!WriteState() || stateFailed_) {
    std::cerr << "zentrilo: the state could not be written to " << options_.stateOut << "\n";
    if (code == 0) code = 1;
  }
  return code;
}

#ifdef __EMSCRIPTEN__
// The automation state for the page's scripts (the browser test): window.zenState() answers its JSON.
// It lives here because an object of a static library is linked only when something refers to it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zen_state_json() {
  static std::string json;
  json = DumpJson(Automation::State());
  return json.c_str();
}
EM_JS(void, zen_expose_state, (), {
  globalThis.zenState = function() { return UTF8ToString(Module["_zen_state_json"]()); };
});

// The browser calls this once per animation frame; blocking would freeze the page.
void Application::BrowserFrame(void* self) {
  auto& app = *static_cast<Application*>(self);
  const double now = emscripten_get_now() / 1000.0;
  // A hidden tab gets no frames: after a pause the game resumes instead of jumping ahead.
  const float dt = app.browserLast_ < 0 ? kHeadlessFrameTime : float(std::min(now - app.browserLast_, 0.1));
  app.browserLast_ = now;
  web::BeforeFrame();
  app.Step(dt);
  web::AfterFrame();
  if (app.browserFrames_++ == 0) web::FirstFrameShown();
  if (quit_) {
    emscripten_cancel_main_loop();
    web::Leave();
  }
}
#endif

int Application::Loop() {
  long frames = 0;
  double seconds = 0;
#ifdef __EMSCRIPTEN__
  if (!options_.headless) {
    zen_expose_state();
    // Hands the page back to the browser; this never returns (the program lives on in the page).
    emscripten_set_main_loop_arg(&Application::BrowserFrame, this, 0, 1);
    return 0;
  }
#endif
  if (options_.headless) {
    Options& o = options_;
    if (!o.frames && !o.seconds && !scenario_) o.seconds = 10.0;
    while (!quit_ && !LimitReached(frames, seconds)) {
      Step(kHeadlessFrameTime);
      ++frames;
      seconds += kHeadlessFrameTime;
    }
    if (!quit_) cutOffBy_ = LimitName(frames);
    Log::Infof("headless run ended after %ld frames (%.2f s)", frames, seconds);
    return exitCode_;
  }
  using clock = std::chrono::steady_clock;
  auto frameTime = std::chrono::duration<double>(1.0 / options_.fps);
  auto last = clock::now();
  auto next = last;
  while (!quit_ && !LimitReached(frames, seconds)) {
    auto now = clock::now();
    float dt = float(std::chrono::duration<double>(now - last).count());
    last = now;
    Step(frames == 0 ? kHeadlessFrameTime : dt);
    ++frames;
    seconds += dt;
    next += std::chrono::duration_cast<clock::duration>(frameTime);
    if (next > clock::now())
      std::this_thread::sleep_until(next);
    else
      next = clock::now();
  }
  if (!quit_) cutOffBy_ = LimitName(frames);
  return exitCode_;
}

void Application::RegisterCommand(std::string name, Command command) {
  for (auto& c : commands_)
    if (c.first == name) {
      c.second = std::move(command);
      return;
    }
  commands_.emplace_back(std::move(name), std::move(command));
}

int RunMain(int argc, char** argv) {
  std::string error;
  auto opts = ParseOptions(argc, argv, error);
  if (!opts) {
    std::cerr << "zentrilo: " << error << "\n\n" << UsageText();
    return 2;
  }
  // The player's terminal shows warnings and errors; the ring and the state keep every line.
  Log::SetEchoLevel(opts->verbose ? LogLevel::Info : LogLevel::Warning);
  if (opts->help) {
    std::cout << UsageText();
    return 0;
  }
  if (!opts->command.empty())
    for (const auto& [name, command] : Application::commands_)
      if (opts->command[0] == name)
        return command(std::vector<std::string>(opts->command.begin() + 1, opts->command.end()));
#ifdef __EMSCRIPTEN__
  std::string dir = opts->dataDir.empty() ? std::string(web::kDataDir) : opts->dataDir;
#else
  std::string dir = ResolveDataDir(opts->dataDir);
#endif
  Prefs::Open(dir);
  if (!opts->command.empty()) {
    if (opts->command[0] == "prefs") {
      std::vector<std::string> rest(opts->command.begin() + 1, opts->command.end());
      return RunPrefsCommand(rest, std::cout, std::cerr);
    }
    if (opts->command[0] == "analytics") {
      std::vector<std::string> rest(opts->command.begin() + 1, opts->command.end());
      return RunAnalyticsCommand(rest, std::cout, std::cerr);
    }
    std::cerr << "zentrilo: unknown command " << opts->command[0] << "\n\n" << UsageText();
    return 2;
  }
  if (!opts->ads.empty()) DesktopAdsSdk::SetMode(opts->ads);
  // Shared pictures go to the pictures folder, else the data dir; a headless run opens no viewer.
  DesktopShareService::fallbackDir = dir;
  if (opts->headless) DesktopShareService::openAfterSaving = false;
#ifdef __EMSCRIPTEN__
  // The browser's frame loop outlives this call: the application lives as long as the page.
  static Application* app = new Application(*opts);
  return app->Run();
#else
  Application app(*opts);
  return app.Run();
#endif
}

}  // namespace zen
