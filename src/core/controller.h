// The hub of the game scene: its static `self` gives every component the scene's controllers.
// Controllers of parts not yet in the scene are added here as they arrive.
#pragma once

#include "platform/scene/component.h"
#include "util/effect_controller.h"

class GameController;
class LevelController;
class DrawController;
class PlayerController;
class BattleController;
class UIController;
class EnvironmentController;
namespace Cam {
class CameraController;
}

/// Per-scene hub; one in the game scene.
class Controller : public zen::Behaviour {
 public:
  /// The hub of the running scene. Reads as none once that scene has been unloaded.
  static inline zen::Ref<Controller> self;

  /// Game flow.
  zen::Ref<GameController> gameController;
  /// Effect pool holder.
  zen::Ref<EffectController> effectController;
  /// Battle camera.
  zen::Ref<Cam::CameraController> cameraController;
  /// Troop spawning and the two unit lists.
  zen::Ref<PlayerController> playerController;
  /// Ink drawing.
  zen::Ref<DrawController> drawController;
  /// Target choice and victory.
  zen::Ref<BattleController> battleController;
  /// In-game display.
  zen::Ref<UIController> uiController;
  /// Levels and troop roster.
  zen::Ref<LevelController> levelController;
  /// Battlefield environment.
  zen::Ref<EnvironmentController> environmentController;

  /// Becomes `self` when there is none (or the previous scene's hub is gone).
  void Awake() override;
};
