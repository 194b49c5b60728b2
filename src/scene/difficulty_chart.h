// The picture of the levels' difficulty curve: per level the share of sampled drawings that won,
// the levels that introduce a troop type marked with its name, unsolved levels in red.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DifficultyPoint {
  int level = 0;
  /// Share of the sampled drawings that won, 0 to 1; negative when the level has no measure.
  double winShare = -1;
  bool solved = false;
  /// Names of the troop types first available on this level.
  std::vector<std::string> introduces;
};

/// RGB pixels, rows top to bottom, of a `width` x `height` chart of the points.
std::vector<uint8_t> DrawDifficultyChart(const std::vector<DifficultyPoint>& points, int width, int height);
