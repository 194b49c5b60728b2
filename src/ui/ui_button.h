// The one component through which the game's buttons act: each operation checks the game phase
// where it must and forwards to the part that does the work. Holds no state between presses.
// The troop, undo and clear operations arrive with the deploy bar and the spawning.
#pragma once

#include <functional>

#include "platform/scene/component.h"

class DeployButtonView;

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
  /// The menu's shop panel (the menu installs it); a locked shop-only troop button opens it.
  static inline std::function<void()> openShop;

  /// A troop button: selects it and arms drawing when it is unlocked and has ink; a locked
  /// shop-only button (index 8 and above) opens the shop.
  void Draw(DeployButtonView* deployButtonView);
  /// Undoes the last stroke.
  void Undo();
  /// Removes every own unit.
  void ClearPlayer();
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
