// PlayerWeaponView: the approach loop of a melee soldier: from the battle start it walks to its
// enemy, stops within reach and starts a swing of the weapon animator at a random interval of
// 2 to 5 seconds. PlayerBoxingView and PlayerBerserkerView are its variants.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class MessageTable;
}

class PlayerView;

/// On the unit's root object, next to PlayerView.
class PlayerWeaponView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);

  /// The unit; taken from the same object when enabled.
  zen::Ref<PlayerView> playerView;
  /// Distance between target roots at or below which the unit stops and swings.
  float minDistanceToAttack = 3;
  /// Bounds of the random attack interval, seconds.
  float minTimeToAttack = 2;
  float maxTimeToAttack = 5;
  /// Progress towards the next swing, 0 to 1.
  float dt = 1;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  /// "OnReadyToHit": the swing ended; the next one waits a new interval.
  void OnReadyToHit();
  /// Opens the hitting window and swings when the interval is over (the unit stands at its enemy).
  void StrikeStep(PlayerView& enemy);
  /// dt := 0 and a new random attack interval.
  void NewInterval();

 protected:
  /// Walking towards the enemy sets dt := 1 so a unit that arrives swings at once.
  bool swingOnArrival_ = true;
  /// Called with the distance to the enemy before the strike test (the berserker leaps here).
  virtual void BeforeStrike(PlayerView&, float) {}
  /// While true the unit does not walk (the berserker in the air).
  virtual bool HoldsWalking() const { return false; }

 private:
  void HandleGameStart();
};
