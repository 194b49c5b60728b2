// The application: command line, settings store, the world and its main loop, windowed or headless.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/automation.h"
#include "platform/app/options.h"
#include "platform/scene/world.h"

namespace zen {

class PlatformLoop;

class Application {
 public:
  explicit Application(Options options);
  ~Application();

  static Application* Current() { return current_; }
  /// Asks the main loop to stop after the current frame, with the process exit code.
  static void Quit(int exitCode = 0);
  static bool isQuitRequested() { return quit_; }
  /// True when running without a window.
  static bool isHeadless() { return current_ && current_->options_.headless; }

  /// The game's scene builders, registered before Run (scene 0 is the game scene).
  static void RegisterScene(int index, World::SceneBuilder builder);

  /// A command of the game's own ("levels solve 3"): given the words after its name, answers the exit
  /// code. Run before the settings store opens, so it never touches the player's store.
  using Command = std::function<int(const std::vector<std::string>& args)>;
  static void RegisterCommand(std::string name, Command command);

  /// The scenario (JSON steps) that --demo plays when no --script is given; the game sets it
  /// while its scene is built.
  static void SetDemoScenario(std::string steps) { demoScenario_ = std::move(steps); }

  /// Runs until quit or the frame / time limit; answers the process exit code, which is not 0 when a
  /// scenario step failed, the scenario did not reach its end, or the state file could not be written.
  int Run();
  /// Runs one frame of `dt` seconds (the headless driver and the automation interface use it).
  void Step(float dt);

  World& world() { return *world_; }
  const Options& options() const { return options_; }
  /// Frame time of the headless driver.
  static constexpr float kHeadlessFrameTime = 1.f / 60.f;

  /// Called once per frame before the world's frame (automation steps hook in here).
  std::function<void()> beforeFrame;

 private:
  bool LimitReached(long frames, double seconds) const;
  /// The option whose limit `frames` reached ("--frames 600", "--seconds 10").
  std::string LimitName(long frames) const;
  /// Writes the --state-out file if there is one; false (and remembered) when it could not be written.
  bool WriteState();
  int Loop();
#ifdef __EMSCRIPTEN__
  static void BrowserFrame(void* self);
  double browserLast_ = -1;
  long browserFrames_ = 0;
#endif
  std::unique_ptr<ScenarioRunner> scenario_;
  std::unique_ptr<PlatformLoop> platform_;

  Options options_;
  std::unique_ptr<World> world_;
  std::string cutOffBy_;  // the limit option that ended the last loop, empty when the game quit
  bool stateFailed_ = false;
  static inline Application* current_ = nullptr;
  static inline bool quit_ = false;
  static inline int exitCode_ = 0;
  static inline std::string demoScenario_;
  static inline std::vector<std::pair<std::string, Command>> commands_;
  friend int RunMain(int argc, char** argv);
};

/// The executable's entry: options, subcommands, then the game.
int RunMain(int argc, char** argv);

}  // namespace zen
