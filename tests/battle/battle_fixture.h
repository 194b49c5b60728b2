// A small battle without the game scene: a hub with the unit lists, the battle controller and a
// camera rig, and plain units (a PlayerView on a bare object, optionally with a falling body).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/battle_controller.h"
#include "battle/player_view.h"
#include "camera/camera_controller.h"
#include "core/controller.h"
#include "core/game_controller.h"
#include "core/global_data.h"
#include "economy/score_manager.h"
#include "levels/level_controller.h"
#include "levels/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

namespace battle_test {

inline void ResetBattleStatics() {
  GlobalData::isInPreGame = GlobalData::isInGamePlay = GlobalData::isGameOver = false;
  // The layer matrix is the process's: a fixture that sets the game's layers (RagdollFixture) must
  // not hand them to the tests that follow it in the same binary.
  zen::Physics::ResetLayerCollisions();
  Controller::self = nullptr;
  GameController::OnGameStart.Clear();
  BattleController::OnVictory.Clear();
  ScoreManager::score = 0;
  LevelController::onRetry = false;
}

class BattleFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1 / 60.f;

  BattleFixture() {
    ResetBattleStatics();
    zen::Time::Reset();
    world = std::make_unique<zen::World>();
    world->MakeCurrent();
    zen::GameObject* hubGo = zen::GameObject::Create("Controller");
    hubGo->SetActive(false);
    hub = hubGo->AddComponent<Controller>();
    players = hubGo->AddComponent<PlayerController>();
    battle = hubGo->AddComponent<BattleController>();
    hub->playerController = players;
    hub->battleController = battle;
    hubGo->SetActive(true);
  }
  ~BattleFixture() override {
    world.reset();
    ResetBattleStatics();
  }

  /// A unit at `at` on a side, in its side's list, its animated character on its root. With `body`, a
  /// dynamic rigid body that falls.
  PlayerView* Unit(bool self, zen::Vec3 at, bool body = false) {
    zen::GameObject* go = zen::GameObject::Create(self ? "Own" : "Enemy");
    go->transform().SetPosition(at);
    PlayerView* v = go->AddComponent<PlayerView>();
    v->self = self;
    v->anim = go->AddComponent<zen::Animator>();  // its transform is the animated character
    if (body) {
      v->rb = go->AddComponent<zen::Rigidbody>();
      go->AddComponent<zen::SphereCollider>();
    }
    (self ? players->selfPlayers : players->opponentPlayerViews).emplace_back(v);
    return v;
  }

  /// The camera rig as the game scene has it: a pitched rig with the camera behind its pivot.
  Cam::CameraController* CameraRig() {
    zen::GameObject* rig = zen::GameObject::Create("MainCamParent");
    rig->transform().SetPosition({0, 0, 1});
    rig->transform().SetEulerAngles({45, 0, 0});
    zen::GameObject* camGo = zen::GameObject::Create("Main Camera", &rig->transform());
    camGo->transform().SetLocalPosition({0, 0, -19.8f});
    auto* cam = hub->gameObject().AddComponent<Cam::CameraController>();
    cam->mainCamParent = &rig->transform();
    cam->mainCamera = camGo->AddComponent<zen::Camera>();
    hub->cameraController = cam;
    return cam;
  }

  void Frame() { world->Frame(kFrame); }
  void Run(float seconds) {
    for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) Frame();
  }
  /// The go button's effect on the battle: the phase flags and the battle-start event.
  void StartBattle() {
    GlobalData::isInGamePlay = true;
    GlobalData::isInPreGame = false;
    GameController::OnGameStart.Invoke();
  }

  std::unique_ptr<zen::World> world;
  Controller* hub = nullptr;
  PlayerController* players = nullptr;
  BattleController* battle = nullptr;
};

}  // namespace battle_test
