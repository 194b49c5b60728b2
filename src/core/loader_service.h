// A switch for the loading indicator (shown while the wallet settles a purchase).
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

/// Loading indicator switch.
class LoaderService : public zen::Behaviour {
 public:
  /// Taken at creation while empty (or its holder was destroyed).
  static inline zen::Ref<LoaderService> Instance;
  /// The loading indicator (scene-set).
  zen::Ref<zen::GameObject> loader;

  void Awake() override;
  /// Activates `loader`.
  void Show();
  /// Deactivates `loader`.
  void Hide();
};
