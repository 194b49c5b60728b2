// PlayerArcherView: the aim loop of a soldier that hurts from where it stands (archer, balloon
// archer, stone thrower, two-handed poison thrower): every 2 seconds it starts a shot of its
// weapon and body animations, whose events release the missile, and it faces its enemy or an
// enemy that came close. A unit whose missile has a limited reach (stones, flasks) first walks
// until its enemy is within that reach; the others shoot from where they stand.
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
  /// unit walks closer before it shoots. 0: any distance (an arrow flies to its mark).
  float reach = 0;

  /// One frame of the loop for `unit`.
  void Step(PlayerView& unit);
  /// After the frame: the close enemy is looked up again.
  void RefreshClose(PlayerView& unit);

 private:
  /// Walks towards `enemy` while it is out of reach; true once the unit may shoot.
  bool Approach(PlayerView& unit, PlayerView& enemy);
  bool walking_ = false;
  zen::Vec3 lastDestination_{1e9f, 1e9f, 1e9f};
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
