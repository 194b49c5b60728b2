// The game's phase flags. They are static so they outlive the scene reload that starts every level;
// the game flow resets the phase flags at the start of each scene.
#pragma once

/// Static phase flags; all false when the program starts.
struct GlobalData {
  /// The player may draw: set by DoPlay, cleared by DoReset and Go.
  static bool isInPreGame;
  /// The battle is running: set by Go, cleared by DoReset and DoGameOver.
  static bool isInGamePlay;
  /// A battle has been decided: set by CheckVictory, cleared by DoReset.
  static bool isGameOver;
  static bool isInPause;
  /// The single revive of a level has been used.
  static bool isReviveTaken;
  static bool isInPurchasePage;
  static bool isToMove;
};
