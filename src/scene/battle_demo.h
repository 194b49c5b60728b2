// BattleDemo: the game's own demo (--demo): the current level played through the real input path:
// press play, draw a line of every unlocked troop type across the field ("deploy_line"; the soak also
// has "deploy_random", a seeded scribble of random troop types), press go, and report the battle
// (units alive per side every second) and its result on stdout. The drawing goes as a finger would:
// troop buttons tapped only where the bar shows them (the bar is dragged to bring one into view),
// ground touched only on the screen and off the buttons. The automation state "demo" gives the last
// drawing planned: {"drawing": [{"troop": button index, "soldiers": n}, ...]}, one entry a stroke.
#pragma once

class BattleDemo {
 public:
  /// Row of the demo's line along z, in the own drawing area.
  static constexpr float LINE_Z = -4;
  /// Spacing of the line's points; above the drawing's sampling distance so every point counts.
  static constexpr float POINT_SPACING = 0.8f;
  /// Widest the line gets on either side of the centre.
  static constexpr float HALF_WIDTH = 7;

  /// Registers the steps "deploy_line", "deploy_random" and "report" and offers the demo scenario
  /// (idempotent).
  static void Register();
  /// The demo's steps as JSON.
  static const char* Scenario();
};
