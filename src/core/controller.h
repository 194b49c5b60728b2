// The hub of the game scene: its static `self` gives every component the scene's controllers.
// Controllers of parts not yet in the scene are added here as they arrive.
#pragma once

#include "platform/scene/component.h"
#include "util/effect_controller.h"

class GameController;

/// Per-scene hub; one in the game scene.
class Controller : public zen::Behaviour {
 public:
  /// The hub of the running scene. Reads as none once that scene has been unloaded.
  static inline zen::Ref<Controller> self;

  /// Game flow.
  zen::Ref<GameController> gameController;
  /// Effect pool holder.
  zen::Ref<EffectController> effectController;

  /// Becomes `self` when there is none (or the previous scene's hub is gone).
  void Awake() override;
};
