// SpearView: a thrown spear. It flies under physics, pitching with its flight, and sticks in the
// first body, shield or ground it meets; a spear that strikes an enemy first knocks it over and
// hurts it. A katana throws it aside.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class Collider;
class MessageTable;
class Rigidbody;
}  // namespace zen

class PlayerView;

/// On the spear's root object (a body with a trigger box).
class SpearView : public zen::Behaviour {
 public:
  static constexpr float FORCE = 100;
  static constexpr int DAMAGE = 90;
  /// Seconds a blocked spear stays before it is put away; a stuck one goes back to the pool after
  /// STUCK_SECONDS.
  static constexpr float BLOCKED_SECONDS = 2;
  static constexpr float STUCK_SECONDS = 4;
  /// How far off a thrower stands to hit: thrown from the shoulder a spear comes down some 9 m on.
  static constexpr float REACH = 8;

  static void RegisterMessages(zen::MessageTable& t);

  zen::Ref<PlayerView> playerView;
  zen::Ref<zen::Rigidbody> rigBody;
  float force = 3;
  /// Last pitch, degrees.
  float angle = 0;
  float angleSpeed = 0.5f;
  bool isShootingNow = false;
  bool isBlocked = false;
  /// Whether the pitch follows the flight (the player's spears).
  bool isDirection = true;

  void Awake() override;
  /// In the hand again (a pooled spear is reused).
  void OnEnable() override;
  void Update() override;

  void Shoot(PlayerView& thrower);
  void OnTriggerEnter(zen::Collider& other);
  /// Puts the spear away.
  void Deactive();

 private:
  void StickTo(zen::Collider& c);
};
