/*
 * Works from the two unit lists of the player controller, reached through the hub; without a hub
 * or player controller neither public decision changes anything. The target choice reads the lists
 * without changing a unit. The end of the battle is latched in the global game-over flag, so
 * repeated checks do not raise the event again while it is set.
 */
#include "battle/battle_controller.h"

#include <cmath>

#include "battle/player_view.h"
#include "core/controller.h"
#include "core/global_data.h"
#include "levels/level_controller.h"
#include "levels/player_controller.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"

namespace {

// Where a unit stands for the target choice: its navigation agent, or its root without one.
float LaneX(const PlayerView& v) {
  if (zen::NavMeshAgent* a = v.agent.get()) return a->transform().position().x;
  return v.transform().position().x;
}

}  // namespace

PlayerView* BattleController::GetClosestOpponent(PlayerView& playerView) {
  Controller* hub = Controller::self.get();
  PlayerController* players = hub ? hub->playerController.get() : nullptr;
  if (!players) return nullptr;
  const auto& enemies = playerView.self ? players->opponentPlayerViews : players->selfPlayers;
  // Worked out once before the loop. With one enemy engaged at distance 5 and a free one at 8, the
  // free one is chosen; once both are engaged, the nearer one is.
  const bool allEngaged = IsEveryoneEngaged(enemies);
  PlayerView* best = nullptr;
  float bestDistance = MAX_TARGET_DISTANCE;
  const float x = LaneX(playerView);
  for (const zen::Ref<PlayerView>& r : enemies) {
    PlayerView* u = r.get();
    if (!u) continue;
    const float d = std::fabs(LaneX(*u) - x);
    if (d < bestDistance && !u->isDead && (allEngaged || !u->engagedWith)) {
      best = u;
      bestDistance = d;
    }
  }
  return best;
}

bool BattleController::IsEveryoneEngaged(const std::vector<zen::Ref<PlayerView>>& list) {
  for (const zen::Ref<PlayerView>& r : list) {
    const PlayerView* u = r.get();
    // A destroyed unit has no target either.
    if (!u || !u->engagedWith) return false;
  }
  return true;
}

void BattleController::CheckVictory() {
  Controller* hub = Controller::self.get();
  PlayerController* players = hub ? hub->playerController.get() : nullptr;
  if (!players) return;
  bool over = false;
  if (players->selfPlayers.empty()) {
    selfVictory = false;
    over = true;
  }
  // Tested second, so with both lists empty the player's side counts as the winner.
  if (players->opponentPlayerViews.empty()) {
    selfVictory = true;
    over = true;
  }
  LevelController::onRetry = !over;
  if (over && !OnVictory.Empty() && !GlobalData::isGameOver) {
    // Set before the event is raised, so a handler that leads back into this check cannot raise it
    // again.
    GlobalData::isGameOver = true;
    victoryTime_ = zen::Time::timeAsDouble();
    OnVictory.Invoke();
  }
}
