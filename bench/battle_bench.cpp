// Battle figure: the whole headless frame of a 40-against-40 battle of template soldiers running
// at each other with their agents and puppets, the target search and the camera follow included.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "battle/battle_controller.h"
#include "battle/battle_scene.h"
#include "battle/player_view.h"
#include "battle/soldier_builder.h"
#include "bench.h"
#include "camera/camera_controller.h"
#include "core/controller.h"
#include "core/game_controller.h"
#include "core/global_data.h"
#include "levels/player_controller.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/resources.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

namespace {

constexpr int kPerSide = 40;
constexpr float kFrame = 1 / 60.f;

ZEN_FIGURE(battle_frame) {
  zen::Time::Reset();
  GlobalData::isGameOver = false;
  Controller::self = nullptr;
  auto world = std::make_unique<zen::World>();
  world->MakeCurrent();
  EquipSoldierTemplates();

  zen::NavBuildInput field;
  field.vertices = {{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}};
  field.indices = {0, 1, 2, 0, 2, 3};
  world->GetOrAddSubsystem<zen::NavSystem>().Bake(field, {});
  zen::GameObject* ground = zen::GameObject::Create("Ground");
  ground->SetLayer(14);
  auto* box = ground->AddComponent<zen::BoxCollider>();
  box->SetSize({40, 1, 40});
  box->SetCenter({0, -0.5f, 0});

  zen::GameObject* hubGo = zen::GameObject::Create("Controller");
  hubGo->SetActive(false);
  Controller* hub = hubGo->AddComponent<Controller>();
  PlayerController* players = hubGo->AddComponent<PlayerController>();
  hub->playerController = players;
  hub->battleController = hubGo->AddComponent<BattleController>();
  zen::GameObject* rig = zen::GameObject::Create("MainCamParent");
  zen::GameObject* camGo = zen::GameObject::Create("Main Camera", &rig->transform());
  auto* cam = hubGo->AddComponent<Cam::CameraController>();
  cam->mainCamParent = &rig->transform();
  cam->mainCamera = camGo->AddComponent<zen::Camera>();
  hub->cameraController = cam;
  hubGo->SetActive(true);

  zen::GameObject* tmpl = zen::Resources::Load(SoldierBuilder::PathOf("Swordsman"));
  if (!tmpl) return;
  for (int i = 0; i < 2 * kPerSide; ++i) {
    const bool self = i % 2 == 0;
    const int k = i / 2;
    zen::GameObject* u = world->Instantiate(*tmpl);
    u->transform().SetPosition({-14.f + float(k % 10) * 3.1f, 0, (self ? -12.f : 6.f) + float(k / 10) * 1.6f});
    u->transform().SetRotation(zen::Quat::Euler(0, self ? 0 : 180, 0));
    PlayerView* v = u->GetComponent<PlayerView>();
    if (!v) return;
    v->self = self;
    SoldierBuilder::ApplySide(*u, self);
    (self ? players->selfPlayers : players->opponentPlayerViews).emplace_back(v);
  }
  for (int i = 0; i < 30; ++i) world->Frame(kFrame);
  GlobalData::isInGamePlay = true;
  GameController::OnGameStart.Invoke();

  // The charge and the meeting: every frame of four seconds of battle.
  std::vector<double> ms;
  ms.reserve(240);
  const long long allocs0 = zen::bench::AllocationCount();
  for (int i = 0; i < 240; ++i) ms.push_back(zen::bench::Seconds([&] { world->Frame(kFrame); }) * 1000);
  const double allocsPerFrame = double(zen::bench::AllocationCount() - allocs0) / 240;
  std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
  zen::bench::Report("battle.frame_40v40.ms", ms[ms.size() / 2], "ms");
  zen::bench::Report("battle.frame_40v40.allocs_per_frame", allocsPerFrame, "allocs");
  GlobalData::isInGamePlay = false;
  world.reset();
  Controller::self = nullptr;
  GameController::OnGameStart.Clear();
  BattleController::OnVictory.Clear();
}

}  // namespace
