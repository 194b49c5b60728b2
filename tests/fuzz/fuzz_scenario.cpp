// Scenario files and their steps: loaded or refused, and the steps of a loaded one run for a few
// frames without a scene: every step checks its options before it looks for the game. The screen
// steps (press, screenshot) are left out, since a screenshot writes where it is told.
#include <cstdlib>

#include "fuzz_common.h"
#include "platform/app/automation.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/world.h"
#include "scene/battle_automation.h"
#include "scene/battle_demo.h"
#include "scene/levels_automation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  static zen::World* world = [] {
    zen::Prefs::OpenInMemory();
    zen::Automation::RegisterBuiltins();
    RegisterBattleAutomation();
    RegisterLevelsAutomation();
    BattleDemo::Register();
    auto* w = new zen::World();
    w->MakeCurrent();
    return w;
  }();
  (void)world;
  zen::ScenarioRunner runner;
  std::string error;
  if (runner.LoadFromString(std::string(fuzz::Text(data, size)), error)) {
    for (int frame = 0; frame < 40 && runner.Tick(1.f / 60.f); ++frame) {
    }
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  zen::Prefs::DeleteAll();
  fuzz::EndRun();
  return 0;
}
