// Which troop types a player who buys nothing has on reaching a level: the first type always, one
// more in deploy-bar order each time the game-over progress fills, and the shop troops that levels
// give in their turn. The level bot and the
// economy table read it from here, so the rule lives in one place.
#pragma once

#include <vector>

struct TroopUnlocks {
  /// Troop types unlocked (ascending) when "Level_key" first reaches `level`, after winning every
  /// level before it once and buying nothing; a troop the level itself gives is included.
  static std::vector<int> UnlockedOnReaching(int level);
  /// The first level reached with `troop` unlocked by play; -1 for types only the shop unlocks.
  static int FirstLevelWith(int troop, int maxLevel);
};
