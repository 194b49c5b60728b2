// The game flow of one scene: reset at the start, the pre-game phase in which the player draws,
// the battle, and the ways out of a battle (replay, revive). Owns the static battle-start event.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/event.h"

/// Moves the scene through its phases.
class GameController : public zen::Behaviour {
 public:
  /// Handler type of OnGameStart.
  using GameStart = void();
  /// Raised by the go button when at least one own unit exists; subscribers add on enable and
  /// remove on disable.
  static inline zen::Event<GameStart> OnGameStart;

  /// DoReset.
  void Start() override;

  /// Clears isInPreGame, isInGamePlay and isGameOver.
  void DoReset();
  /// Enters the pre-game phase and starts StartDraw.
  void DoPlay();
  /// After 0.2 s prepares the deploy bar and the ink for drawing.
  zen::Routine StartDraw();
  /// Leaves the battle and shows the game-over page.
  void DoGameOver();
  /// The back action during a battle: does nothing.
  void DoPause();
  /// Loads the game scene again behind the fade.
  void DoReplay();
  /// Takes the revive and loads the game scene again.
  void DoRevive();
};
