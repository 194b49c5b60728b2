// BattleController: the two battle-wide decisions — which enemy a unit attacks, and when the battle
// is over. Owns the static OnVictory event, raised once per battle for victory and defeat alike.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/object.h"

class PlayerView;

/// One in the game scene, reached through `Controller::self->battleController`.
class BattleController : public zen::Behaviour {
 public:
  /// Handler type of OnVictory.
  using Victory = void();
  /// Raised at most once per scene when one side has no unit left; read selfVictory for the side.
  static inline zen::Event<Victory> OnVictory;

  /// Largest distance along x at which an enemy can be chosen.
  static constexpr float MAX_TARGET_DISTANCE = 200;

  /// True when the last check found the enemy side empty.
  bool selfVictory = false;

  /// The enemy of `playerView` nearest along x, preferring enemies without a target of their own
  /// unless every enemy is engaged; the first of equally near enemies wins. None when no enemy qualifies.
  PlayerView* GetClosestOpponent(PlayerView& playerView);
  /// True when every unit of the list has a target (dead ones included); true for an empty list.
  static bool IsEveryoneEngaged(const std::vector<zen::Ref<PlayerView>>& list);
  /// Decides the battle when a side is empty and raises OnVictory once (guarded by isGameOver).
  void CheckVictory();

  /// Game time at which this controller raised OnVictory, negative before.
  double victoryTime() const { return victoryTime_; }

 private:
  double victoryTime_ = -1;
};
