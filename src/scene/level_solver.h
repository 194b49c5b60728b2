// The level bot: searches a level's drawings within its ink, with only the troops a player who buys
// nothing has on reaching it, for one that wins; measures how hard the level is as the share of a
// fixed set of sampled drawings that wins. Deterministic for a seed, whatever the number of jobs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "levels/level_solution.h"
#include "scene/level_battles.h"

struct SolveOptions {
  uint64_t seed = 1;
  /// Battles played at once, each in its own forked process (the game runs on one thread).
  int jobs = 1;
  /// Size of the sampled set that measures the difficulty.
  int samples = 16;
  /// Battles the search may add after the samples when none of them won.
  int searchBattles = 64;
  /// Extra seeds a winning drawing is replayed with, to prefer drawings that win by more than luck.
  int confirmSeeds = 2;
  /// A line per level (and per search round with `verbose`) on stdout.
  bool log = true;
  bool verbose = false;
};

struct LevelReport {
  int level = 0;
  LevelSetup setup;
  std::string error;  // the level could not be set up
  bool solved = false;
  LevelSolution solution;
  /// The best outcome seen (the solution's when solved).
  BattleOutcome best;
  int sampleWins = 0;
  int battles = 0;
  /// Wins of the solution on its extra seeds.
  int confirmWins = 0;
  double wallSeconds = 0;
};

class LevelSolver {
 public:
  LevelSolver(LevelBattles& battles, SolveOptions options) : battles_(battles), options_(options) {}

  LevelReport Solve(int level);
  /// The seed of the battles played on `level`.
  uint64_t BattleSeed(int level) const;
  /// One battle to play: a drawing on a level with a seed.
  struct Battle {
    int level = 0;
    std::vector<DrawnStroke> strokes;
    uint64_t seed = 1;
  };
  /// Plays every battle; in `jobs` forked processes when jobs > 1. Outcomes in the same order; with
  /// `untilWin` they end at the first victory (the same for any number of jobs).
  std::vector<BattleOutcome> PlayAll(const std::vector<Battle>& battles, bool untilWin = false);

 private:
  LevelBattles& battles_;
  SolveOptions options_;
};

/// The plainly bad drawing: one soldier of the first troop type in the middle of the drawing area.
std::vector<DrawnStroke> BadDrawing(const LevelSetup& setup);

/// Drawings that compare the troop types a player has on a level. Drawing `i` of `samples` has the
/// same strokes' shapes, places and total ink whichever type leads it: the lead (an index into
/// `setup.troops`) takes half to all of the ink (at most its button's), one or two sampled other
/// types the rest; types that `shoots` (same order as `setup.troops`) stand behind the others, as a
/// player draws them. With `most` > 0 the lead draws at most that many soldiers, so that types with
/// more ink on their button are compared soldier for soldier.
std::vector<std::vector<DrawnStroke>> LedDrawings(const LevelSetup& setup, int lead,
                                                  const std::vector<bool>& shoots, uint64_t seed, int samples,
                                                  int most = 0);
