// Test fixture for levels and deployment: the real game scene on a fresh settings store, with the
// statics of this part cleared, and helpers to enter the pre-game phase and to draw strokes on
// the ground through the main camera and the real pointer path.
#pragma once

#include <vector>

#include "battle/battle_controller.h"
#include "battle/player_view.h"
#include "core/game_fixture.h"
#include "levels/deploy_button_view.h"
#include "levels/draw_controller.h"
#include "levels/environment_controller.h"
#include "levels/level_controller.h"
#include "levels/level_view.h"
#include "levels/player_controller.h"
#include "platform/render/camera.h"
#include "platform/scene/random.h"
#include "ui/ui_controller.h"

class LevelsFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    LevelController::onRetry = false;
    LevelController::lastLevelIndex = 0;
    DrawController::showVideoAd = nullptr;
    UIButton::openShop = nullptr;
    BattleController::OnVictory.Clear();
    zen::Random::InitState(1);
  }

  Controller& Hub() { return *Controller::self.get(); }
  LevelController& Levels() { return *Hub().levelController.get(); }
  DrawController& Drawing() { return *Hub().drawController.get(); }
  PlayerController& Players() { return *Hub().playerController.get(); }
  UIController& Display() { return *Hub().uiController.get(); }
  DeployButtonView& Button(int i) { return *Levels().buttons[size_t(i)].get(); }

  /// Starts the scene and presses play; drawing is armed after the 0.2 s wait.
  void StartPreGame() {
    StartGame();
    ASSERT_TRUE(Press("PlayButton"));
    Run(0.3f);
    ASSERT_TRUE(GlobalData::isInPreGame);
  }

  zen::Vec2 ScreenOf(zen::Vec3 world) {
    zen::Vec3 s = zen::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  /// Press on the first ground point, one point per frame, release after the last.
  void DrawStroke(const std::vector<zen::Vec3>& points, bool release = true) {
    for (size_t i = 0; i < points.size(); ++i) {
      zen::Vec2 s = ScreenOf(points[i]);
      if (i == 0)
        zen::InputFeed::PointerDown(s.x, s.y);
      else
        zen::InputFeed::PointerMove(s.x, s.y);
      Frame();
    }
    if (!release) return;
    zen::Vec2 s = ScreenOf(points.back());
    zen::InputFeed::PointerUp(s.x, s.y);
    Frame();
  }
  /// `n` points `step` apart along x at depth z, centred on x = 0 (the part of the field that
  /// the pre-game camera shows between the top bar and the buttons).
  static std::vector<zen::Vec3> Row(int n, float z = -1.5f, float step = 0.6f) {
    std::vector<zen::Vec3> r;
    for (int i = 0; i < n; ++i) r.push_back({(i - (n - 1) * 0.5f) * step, 0, z});
    return r;
  }
  /// Presses a troop button as the player does.
  bool Choose(int index) { return Press("DeployButton_" + std::to_string(index)); }
};
