// The headless battle field the battle figures share: a flat nav field and ground, the controller
// hub with its players and camera, and template soldiers placed on it.
#pragma once

#include <cstdio>
#include <memory>

#include "battle/battle_controller.h"
#include "battle/player_view.h"
#include "battle/soldier_builder.h"
#include "camera/camera_controller.h"
#include "core/controller.h"
#include "core/game_controller.h"
#include "core/global_data.h"
#include "levels/game_layers.h"
#include "levels/player_controller.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/puppet/puppet_system.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/random.h"
#include "platform/scene/resources.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "scene/battle_scene.h"

namespace zen::bench {

// Every battle starts from the same random sequence, so LOD on and off fight the same battle.
constexpr int kBattleSeed = 20240601;

// Where a soldier stands at the start: its template, its side and its place.
struct Placement {
  const char* troop;
  bool self;
  zen::Vec3 at;
};

// A headless battle scene: nav field, ground, the controller hub with its players and camera, and
// the soldiers placed; the battle starts with Begin().
class BattleField {
 public:
  explicit BattleField(float halfSize, bool levelOfDetail = zen::PuppetSystem::defaultLevelOfDetail) {
    zen::Time::Reset();
    zen::Random::InitState(kBattleSeed);
    GlobalData::isGameOver = false;
    Controller::self = nullptr;
    world_ = std::make_unique<zen::World>();
    world_->MakeCurrent();
    world_->GetOrAddSubsystem<zen::PuppetSystem>().SetLevelOfDetail(levelOfDetail);
    ConfigureGameLayers();
    EquipSoldierTemplates();

    zen::NavBuildInput field;
    const float h = halfSize;
    field.vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    field.indices = {0, 1, 2, 0, 2, 3};
    world_->GetOrAddSubsystem<zen::NavSystem>().Bake(field, {});
    zen::GameObject* ground = zen::GameObject::Create("Ground");
    ground->SetLayer(14);
    auto* box = ground->AddComponent<zen::BoxCollider>();
    box->SetSize({2 * h, 1, 2 * h});
    box->SetCenter({0, -0.5f, 0});

    zen::GameObject* hubGo = zen::GameObject::Create("Controller");
    hubGo->SetActive(false);
    Controller* hub = hubGo->AddComponent<Controller>();
    players_ = hubGo->AddComponent<PlayerController>();
    hub->playerController = players_;
    hub->battleController = hubGo->AddComponent<BattleController>();
    zen::GameObject* rig = zen::GameObject::Create("MainCamParent");
    zen::GameObject* camGo = zen::GameObject::Create("Main Camera", &rig->transform());
    auto* cam = hubGo->AddComponent<Cam::CameraController>();
    cam->mainCamParent = &rig->transform();
    cam->mainCamera = camGo->AddComponent<zen::Camera>();
    hub->cameraController = cam;
    hubGo->SetActive(true);
  }

  ~BattleField() {
    GlobalData::isInGamePlay = GlobalData::isGameOver = false;
    world_.reset();
    Controller::self = nullptr;
    GameController::OnGameStart.Clear();
    BattleController::OnVictory.Clear();
  }

  /// Instantiates one soldier; false when its template or its unit core is missing.
  bool Place(const Placement& p) {
    zen::GameObject* tmpl = zen::Resources::Load(SoldierBuilder::PathOf(p.troop));
    if (!tmpl) {
      std::fprintf(stderr, "battle bench: no template %s\n", p.troop);
      return false;
    }
    zen::GameObject* u = world_->Instantiate(*tmpl);
    u->transform().SetPosition(p.at);
    u->transform().SetRotation(zen::Quat::Euler(0, p.self ? 0 : 180, 0));
    PlayerView* v = u->GetComponent<PlayerView>();
    if (!v) return false;
    v->self = p.self;
    SoldierBuilder::ApplySide(*u, p.self);
    (p.self ? players_->selfPlayers : players_->opponentPlayerViews).emplace_back(v);
    return true;
  }

  /// Lets the placed soldiers settle for `frames` frames, then starts the battle.
  void Begin(int frames, float dt) {
    for (int i = 0; i < frames; ++i) world_->Frame(dt);
    GlobalData::isInGamePlay = true;
    GameController::OnGameStart.Invoke();
  }

  zen::World& world() { return *world_; }

  /// Soldiers of one side not dead yet.
  int Alive(bool self) const {
    return PlayerView::CountAlive(self ? players_->selfPlayers : players_->opponentPlayerViews);
  }

 private:
  std::unique_ptr<zen::World> world_;
  PlayerController* players_ = nullptr;
};

}  // namespace zen::bench
