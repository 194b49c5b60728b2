// The one component through which the game's buttons act: each operation checks the game phase
// where it must and forwards to the part that does the work. Holds no state between presses.
// The troop, undo and clear operations arrive with the deploy bar and the spawning.
#pragma once

#include <functional>

#include "platform/scene/component.h"

/// Button operations bound in the scene.
class UIButton : public zen::Behaviour {
 public:
  /// Whether an own unit stands on the field (the troop spawning installs it: its unit list is
  /// not empty). Empty while the scene has no spawning, so no unit can exist.
  static inline std::function<bool()> hasOwnUnits;

  /// Ignored during a battle or after it; otherwise button sound, light haptic and DoPlay.
  void Play();
  /// Starts the battle when at least one own unit has been placed.
  void Go();
  /// DoReplay of the game flow.
  void Replay();
  /// DoRevive of the game flow.
  void Revive();
  /// DoReset, then the scene is loaded again behind the fade.
  void Home();
  /// The same as Home.
  void NextLevel();
  /// The back action of the navigation.
  void Back();
};
