// PlayerArcherView: the aim loop of a soldier that hurts from where it stands (archer, balloon
// archer, stone thrower, two-handed poison thrower): every 2 seconds it starts a shot of its
// weapon and body animations, whose events release the missile, and it faces its enemy or an
// enemy that came close. A unit whose missile has a limited reach (spears, stones, flasks) walks
// until its enemy is within that reach, unless the enemy is coming on by itself; arrows are shot
// from where the archer stands.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {
class MessageTable;
}

class PlayerView;

/// The aim loop shared by the archer and the spear thrower.
struct RangedAim {
  /// Seconds between two shots are 1 / RATE.
  static constexpr float RATE = 0.5f;
  /// The attack index of a shot in the body's animator.
  static constexpr int SHOT_INDEX = 5;

  float dt = 0;
  zen::Ref<PlayerView> closePlayer;
  float minDistance = 5;
  bool isToAttackClose = false;
  /// Farthest distance between animated characters from which the missile reaches the enemy; the
  /// unit walks closer before it shoots, unless the enemy is coming on. 0: any distance (an arrow
  /// flies to its mark).
  float reach = 0;
  /// An enemy coming on towards the unit at least this fast (m/s) is waited for, not walked to.
  static constexpr float COMING_ON_SPEED = 1;
  /// How long an enemy is watched before its speed counts, and the smoothing of that speed (s).
  static constexpr float WATCH_SECONDS = 0.4f;

  /// One frame of the loop for `unit`.
  void Step(PlayerView& unit);
  /// After the frame: the close enemy is looked up again.
  void RefreshClose(PlayerView& unit);

 private:
  /// Walks towards `enemy` while it is out of reach; true once the unit may shoot.
  bool Approach(PlayerView& unit, PlayerView& enemy);
  void StopWalking(PlayerView& unit);
  /// Follows how fast `enemy` itself comes towards the unit.
  void WatchEnemy(PlayerView& unit, PlayerView& enemy);
  bool walking_ = false;
  zen::Vec3 lastDestination_{1e9f, 1e9f, 1e9f};
  const PlayerView* watched_ = nullptr;  // identity only, never dereferenced
  zen::Vec3 watchedAt_;
  float watchedFor_ = 0;
  float comesOn_ = 0;
};

/// On the unit's root object.
class PlayerArcherView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);

  zen::Ref<PlayerView> playerView;
  RangedAim aim;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void HandleVictory();
};
