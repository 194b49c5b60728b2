// A short timed message: shows a given message object for three seconds of game time.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

/// Timed message display.
class UIMessage : public zen::Behaviour {
 public:
  /// Taken at creation while empty.
  static inline zen::Ref<UIMessage> Instance;
  /// Seconds a message stays on screen.
  static constexpr float DURATION = 3;

  /// A message object prepared in the scene.
  zen::Ref<zen::GameObject> emptyCartWarning;
  /// Progress of the display time, 0 to 1.
  float dt = 0;
  /// A message is on screen.
  bool isShowing = false;
  /// The message object being shown.
  zen::Ref<zen::GameObject> currentMessageOb;

  void Awake() override;
  /// Counts the display time and hides the message when it is up.
  void Update() override;
  /// Shows `g` for three seconds; a message still showing is hidden first.
  void Show(zen::GameObject* g);
};
