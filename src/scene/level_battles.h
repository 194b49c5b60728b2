// The level bot's battles: a level played in-process through the real game scene and the real
// drawing input (the troop button pressed, the stroke's points fed as pointer events), then fought
// at one fixed physics step per frame until it is decided. Nothing is drawn; a battle leaves no
// state behind, so the same level, drawing and seed give the same outcome in any order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "levels/level_solution.h"
#include "platform/scene/world.h"

/// What the player finds on reaching a level, read from the built scene.
struct LevelSetup {
  int level = 0;
  std::string title;
  /// The level's total ink and the number of opposing soldiers.
  int totalInk = 0;
  int enemies = 0;
  /// Unlocked troop types in bar order, and each one's ink (same order).
  std::vector<int> troops;
  std::vector<int> troopInk;
  /// The drawing area and the point spacing the drawing accepts.
  float xMin = 0, xMax = 0, zMin = 0, zMax = 0;
  float minDistance = 0.5f;
  /// Whether a ground point can be drawn (false over the deploy bar and the other UI), on a grid of
  /// GRID-sized cells from (xMin, zMin).
  static constexpr float GRID = 0.25f;
  int gridX = 0, gridZ = 0;
  std::vector<bool> drawable;
  bool Drawable(float x, float z) const;
};

struct BattleOutcome {
  /// Empty when the battle was played; otherwise why it could not be.
  std::string error;
  bool decided = false;
  bool victory = false;
  /// Own soldiers the drawing put on the field, and those alive at the end; opposing ones likewise.
  int deployed = 0;
  int ownAlive = 0;
  int enemies = 0;
  int enemyAlive = 0;
  /// Game seconds from "go" to the decision (or to the timeout or the stand-off).
  double seconds = 0;
  /// Stopped as a stand-off: nobody died for STANDOFF seconds.
  bool standOff = false;
};

class LevelBattles {
 public:
  /// A battle not decided after this many game seconds is lost.
  static constexpr double TIMEOUT = 120;
  /// A battle in which no soldier has died for this many game seconds is a stand-off: lost, and
  /// stopped there (the sides have stopped fighting; playing it to the timeout buys nothing).
  static constexpr double STANDOFF = 40;
  /// Seconds of one battle frame: one physics step each.
  static constexpr float BATTLE_FRAME = 0.02f;

  /// Opens an in-memory settings store and the game scene's world; main thread only, one at a time.
  LevelBattles();
  ~LevelBattles();

  /// Builds level `level` as a player who bought nothing reaches it; false with `error` when the
  /// level cannot be set up (no template, no troop).
  bool Setup(int level, LevelSetup& out, std::string& error);
  /// Plays `strokes` on level `level` with the game's generator seeded with `seed`.
  BattleOutcome Play(int level, const std::vector<DrawnStroke>& strokes, uint64_t seed,
                     double timeout = TIMEOUT);
  /// The same battle, fought in a child process forked from this process's world set up for the
  /// level and seed (kept from the call before when it had the same ones): a search plays many
  /// drawings from one scene, menu and pre-game, built once. Plays in this process when no child
  /// can be made or it dies.
  BattleOutcome PlayFromSetup(int level, const std::vector<DrawnStroke>& strokes, uint64_t seed,
                              double timeout = TIMEOUT);
  /// Frames run so far (pre-game and battle), for the cost figures.
  long frames() const { return frames_; }

 private:
  // Builds the scene of `level` and presses play; empty, or why not.
  std::string Enter(int level, uint64_t seed);
  // The drawing and the fight, in the world Enter built.
  BattleOutcome Fight(const std::vector<DrawnStroke>& strokes, double timeout);
  bool Press(const std::string& button);
  bool PressTroop(int troop);
  void NewWorld();
  void Frame(float dt);
  std::unique_ptr<zen::World> world_;
  long frames_ = 0;
  // The level and seed the world stands set up for, untouched since (PlayFromSetup); -1: none.
  int setUpLevel_ = -1;
  uint64_t setUpSeed_ = 0;
};

/// A battle's outcome as it crosses a pipe from a child process; `index` is the battle's place.
struct BattleRecord {
  int index;
  int decided, victory, standOff, deployed, ownAlive, enemies, enemyAlive;
  double seconds;
  long frames;
  char error[160];
  static BattleRecord Of(int index, const BattleOutcome& o, long frames);
  BattleOutcome Outcome() const;
  /// Writes the whole record, or reads one whole (false at the end of the pipe or on an error).
  bool Write(int fd) const;
  bool Read(int fd);
};
