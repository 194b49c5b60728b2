// Figures of the level bot: the time to solve every level on one core, and how many times faster
// than real time a headless battle of 20 against 20 runs when nothing is drawn.
#include <time.h>

#include <cstdio>
#include <memory>

#include "battle/battle_controller.h"
#include "battle/player_view.h"
#include "battle/soldier_builder.h"
#include "battle/troop_roster_data.h"
#include "bench.h"
#include "camera/camera_controller.h"
#include "core/controller.h"
#include "core/game_controller.h"
#include "core/global_data.h"
#include "levels/deployment_settings.h"
#include "levels/game_layers.h"
#include "levels/player_controller.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/random.h"
#include "platform/scene/resources.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "scene/battle_scene.h"
#include "scene/level_battles.h"
#include "scene/level_solver.h"

namespace {

// CPU seconds of this process: on a busy machine wall time measures the neighbours, and these
// figures are about one core's work (the solver's workers are processes of their own).
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class F>
double CpuSecondsOf(F&& fn) {
  const double t0 = CpuSeconds();
  fn();
  return CpuSeconds() - t0;
}

// 20 soldiers a side of the troop types play unlocks, in two rows 16 m apart, fought at one physics
// step per frame until a side is empty. Answers game seconds over CPU seconds (0 when undecided).
double HeadlessBattleSpeed() {
  constexpr int kPerSide = 20;
  constexpr float kStep = LevelBattles::BATTLE_FRAME;
  zen::Time::Reset();
  zen::Random::InitState(20240601);
  GlobalData::isGameOver = false;
  Controller::self = nullptr;
  auto world = std::make_unique<zen::World>();
  world->MakeCurrent();
  ConfigureGameLayers();
  EquipSoldierTemplates();
  const float h = DeploymentSettings::Get().fieldHalfSize;
  zen::NavBuildInput field;
  field.vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
  field.indices = {0, 1, 2, 0, 2, 3};
  world->GetOrAddSubsystem<zen::NavSystem>().Bake(field, {});
  zen::GameObject* ground = zen::GameObject::Create("Ground");
  ground->SetLayer(14);
  auto* box = ground->AddComponent<zen::BoxCollider>();
  box->SetSize({2 * h, 1, 2 * h});
  box->SetCenter({0, -0.5f, 0});
  zen::GameObject* hubGo = zen::GameObject::Create("Controller");
  hubGo->SetActive(false);
  Controller* hub = hubGo->AddComponent<Controller>();
  PlayerController* players = hubGo->AddComponent<PlayerController>();
  hub->playerController = players;
  BattleController* battle = hubGo->AddComponent<BattleController>();
  hub->battleController = battle;
  zen::GameObject* rig = zen::GameObject::Create("MainCamParent");
  zen::GameObject* camGo = zen::GameObject::Create("Main Camera", &rig->transform());
  auto* cam = hubGo->AddComponent<Cam::CameraController>();
  cam->mainCamParent = &rig->transform();
  cam->mainCamera = camGo->AddComponent<zen::Camera>();
  hub->cameraController = cam;
  hubGo->SetActive(true);

  const auto& troops = TroopRosterData::Get().troops;
  const int kinds = std::min<int>(int(troops.size()), TroopRosterData::PROGRESS_TROOPS);
  for (int i = 0; i < 2 * kPerSide; ++i) {
    const bool self = i % 2 == 0;
    const int k = i / 2;
    zen::GameObject* tmpl = zen::Resources::Load(SoldierBuilder::PathOf(troops[size_t(k % kinds)].name));
    if (!tmpl) return 0;
    zen::GameObject* u = world->Instantiate(*tmpl);
    u->transform().SetPosition(
        {(float(k % 10) - 4.5f) * 1.6f, 0, (self ? -8.f : 8.f) + float(k / 10) * (self ? -1.6f : 1.6f)});
    u->transform().SetRotation(zen::Quat::Euler(0, self ? 0 : 180, 0));
    PlayerView* v = u->GetComponent<PlayerView>();
    if (!v) return 0;
    v->self = self;
    SoldierBuilder::ApplySide(*u, self);
    (self ? players->selfPlayers : players->opponentPlayerViews).emplace_back(v);
  }
  for (int i = 0; i < 10; ++i) world->Frame(kStep);
  GlobalData::isInGamePlay = true;
  GameController::OnGameStart.Invoke();
  double game = 0;
  double wall = 0;
  const double cpu = CpuSecondsOf([&] {
    wall = zen::bench::Seconds([&] {
      while (!GlobalData::isGameOver && game < LevelBattles::TIMEOUT) {
        world->Frame(kStep);
        game += kStep;
      }
    });
  });
  const bool decided = GlobalData::isGameOver;
  GlobalData::isInGamePlay = GlobalData::isGameOver = false;
  world.reset();
  Controller::self = nullptr;
  GameController::OnGameStart.Clear();
  BattleController::OnVictory.Clear();
  std::printf("(the 20 v 20 battle was %s after %.1f game s, in %.2f CPU s and %.2f wall s)\n",
              decided ? "decided" : "NOT decided", game, cpu, wall);
  return decided && cpu > 0 ? game / cpu : 0;
}

}  // namespace

ZEN_FIGURE(battle_headless) {
  zen::Log::SetEchoLevel(zen::LogLevel::Error);
  zen::bench::Report("battle.headless_20v20.realtime_x", HeadlessBattleSpeed(), "x");
  zen::Log::SetEchoLevel(zen::LogLevel::Warning);
}

// Every level solved as `zentrilo levels solve` does it, on one core (CPU seconds), nothing stored.
ZEN_FIGURE(levels_solve_all) {
  zen::Log::SetEchoLevel(zen::LogLevel::Error);
  int solved = 0, levels = 0, battles = 0;
  const double s = CpuSecondsOf([&] {
    LevelBattles battleRunner;
    SolveOptions options;
    options.log = false;
    LevelSolver solver(battleRunner, options);
    for (int level = 0; level < DeploymentSettings::Get().maxLevel; ++level, ++levels) {
      const LevelReport r = solver.Solve(level);
      solved += r.solved;
      battles += r.battles;
    }
  });
  zen::Log::SetEchoLevel(zen::LogLevel::Warning);
  std::printf("(%d of %d levels solved in %d battles)\n", solved, levels, battles);
  zen::bench::Report("levels.solve_all.s", s, "s");
  zen::bench::Report("levels.solve_all.solved", solved, "levels");
}
