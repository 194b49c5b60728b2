// Zentrilo: parse the command line, build the application with the game scene, run it.
// `zentrilo levels ...` runs the level bot (solve, check, report).
// `--debug-scene KIND` opens the developers' debug scene with one opponent of that kind instead.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "scene/debug_scene.h"
#include "scene/game_scene.h"
#include "scene/levels_command.h"

int main(int argc, char** argv) {
  zen::Application::RegisterCommand("levels", [](const std::vector<std::string>& args) {
    return RunLevelsCommand(args, std::cout, std::cerr);
  });
  std::vector<char*> args(argv, argv + argc);
  for (size_t i = 1; i < args.size(); ++i) {
    if (std::strcmp(args[i], "--debug-scene") != 0) continue;
    if (i + 1 >= args.size() || DebugKindIndex(args[i + 1]) < 0) {
      std::cerr << "zentrilo: --debug-scene needs one of: " << DebugKindNames() << "\n";
      return 2;
    }
    const std::string kind = args[i + 1];
    args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
    zen::Application::RegisterScene(0, [kind](zen::World& w) { BuildDebugScene(w, kind); });
    return zen::RunMain(int(args.size()), args.data());
  }
  zen::Application::RegisterScene(0, BuildGameScene);
  return zen::RunMain(argc, argv);
}
