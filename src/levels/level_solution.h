// A level's winning drawing as data, stored next to the level as Prefabs/Levels/N.solution.json by
// the level bot: the strokes (troop button and ground points), the seed the battle was won with, and
// how hard the bot measured the level (the share of its sampled drawings that won).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"

/// One stroke: the troop button pressed, then its points drawn on the ground (x, z), in order.
struct DrawnStroke {
  int troop = 0;
  std::vector<zen::Vec2> points;
};

struct LevelSolution {
  /// File name after the level's number, beside its level file.
  static constexpr const char* SUFFIX = ".solution.json";
  /// More strokes than this no player draws; more points than the level's army never fit its ink.
  static constexpr int MAX_STROKES = 64;
  static constexpr int MAX_POINTS = 500;

  int level = 0;
  uint64_t seed = 1;
  std::vector<DrawnStroke> strokes;
  /// Troop types a player has on reaching the level (the bot drew with these only).
  std::vector<int> troops;
  /// Share of the sampled drawings that won, and how many were sampled; -1 when not measured.
  double winShare = -1;
  int samples = 0;
  /// Own soldiers left alive and game seconds to the decision when the solution was found.
  int ownAlive = 0;
  double seconds = 0;

  /// Relative resource path of level `level`'s solution ("Prefabs/Levels/3.solution.json").
  static std::string PathOf(int level);
  /// Parses a solution; troop indices must be below `troopCount`, points on the battlefield. False with one
  /// error line naming the file and the field.
  static bool Parse(std::string_view text, std::string_view fileName, int troopCount, LevelSolution& out);
  /// The JSON text, points to the centimetre (what the bot plays is what it stores).
  std::string ToJson() const;
  /// Own soldiers the drawing asks for.
  int PointCount() const;
};
