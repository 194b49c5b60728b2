#include "levels/troop_unlocks.h"

#include <algorithm>

#include "battle/troop_roster_data.h"
#include "levels/deployment_settings.h"
#include "levels/level_controller.h"
#include "levels/level_data.h"
#include "ui/ui_game_over.h"

std::vector<int> TroopUnlocks::UnlockedOnReaching(int level) {
  const int playable = int(TroopRosterData::Get().troops.size());
  // LevelController unlocks the first type at every start, progress the next locked one up to
  // MAX_PROGRESS_UNLOCK_INDEX.
  const int lastByProgress = std::min(LevelController::MAX_PROGRESS_UNLOCK_INDEX, playable - 1);
  std::vector<int> unlocked;
  if (playable <= 0) return unlocked;
  unlocked.push_back(0);
  // Each won level advances the progress once, in the same float steps as UIGameOver.
  float progress = 0.f;
  for (int won = 0; won < level; ++won) {
    const float target = progress + UIGameOver::PROGRESS_STEP;
    if (target >= 1.f) {
      progress = 0.f;
      const int next = unlocked.back() + 1;
      if (next <= lastByProgress) unlocked.push_back(next);
    } else {
      progress = target;
    }
  }
  // Shop troops a level gives when it is played in its turn, the level reached included.
  for (int l = 0; l <= level; ++l) {
    LevelData data;
    if (l < DeploymentSettings::Get().maxLevel && LevelData::Load(l, data) && data.gives >= 0 &&
        std::find(unlocked.begin(), unlocked.end(), data.gives) == unlocked.end())
      unlocked.push_back(data.gives);
  }
  std::sort(unlocked.begin(), unlocked.end());
  return unlocked;
}

int TroopUnlocks::FirstLevelWith(int troop, int maxLevel) {
  for (int level = 0; level < maxLevel; ++level) {
    const std::vector<int> u = UnlockedOnReaching(level);
    if (std::find(u.begin(), u.end(), troop) != u.end()) return level;
  }
  return -1;
}
