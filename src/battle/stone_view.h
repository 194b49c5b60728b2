// StoneView: a thrown stone. It flies under physics through every enemy body in its path, hurting
// each enemy once, until it lands (then it lies as a solid) or a katana throws it aside.
// PoisonView: a thrown flask: it bursts on the first enemy it meets, in a poison cloud from the
// effect pool.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class Collider;
class MessageTable;
class Rigidbody;
}  // namespace zen

class PlayerView;

/// What the stone and the flask share: the throw, the katana and the ground.
class ThrownMissile : public zen::Behaviour {
 public:
  /// Speed of the throw along the thrower's facing.
  static constexpr float THROW_IMPULSE = 25;
  /// Distance (metres) within which a thrower's missile reaches its enemy: thrown level from the
  /// hand at THROW_IMPULSE, it comes down some 13 m on, passing body height all the way.
  static constexpr float REACH = 10;
  /// Seconds a blocked missile stays before it is put away; a grounded one lies this long.
  static constexpr float BLOCKED_SECONDS = 2;
  static constexpr float GROUNDED_SECONDS = 4;

  zen::Ref<PlayerView> playerView;
  /// The missile's collider: a trigger while flying.
  zen::Ref<zen::Collider> meshCollider;
  zen::Ref<zen::Rigidbody> rb;
  bool isGround = false, isShooted = false, isBlocked = false;

  void Awake() override;
  /// In the hand again (a pooled missile is reused).
  void OnEnable() override;
  /// Thrown along the forward direction of `thrower`'s target root.
  void Shoot(PlayerView& thrower);
  /// Puts the missile away.
  void Deactive();
  /// Dropped from a dead hand: a solid object that falls.
  void Drop();

 protected:
  /// The katana (1) and the ground (2) steps of a contact; true when the contact is spent on them.
  bool BlockedOrGrounded(zen::Collider& c);
  /// The unit behind `c` when it is an enemy of the thrower and the missile can still hurt.
  PlayerView* EnemyHit(zen::Collider& c) const;
};

class StoneView : public ThrownMissile {
 public:
  static constexpr float FORCE = 50;
  static constexpr int DAMAGE = 90;
  /// A stone is heavy (kg): the throw's impulse sends it at THROW_IMPULSE / MASS, 12.5 m/s, so it
  /// comes down some 7 m on. Lighter, it flew 13 m at body height through every enemy in line and
  /// made the cheap stone thrower stronger than every bought melee kind.
  static constexpr float MASS = 2;
  /// Distance (metres) within which a thrown stone still meets a body: it passes below the knees
  /// about 6.5 m on.
  static constexpr float REACH = 5.5f;
  /// Enemies one stone can hurt before it lands.
  static constexpr int MAX_HURT = 8;

  static void RegisterMessages(zen::MessageTable& t);
  void OnEnable() override;
  void OnTriggerEnter(zen::Collider& other);

 private:
  zen::Ref<PlayerView> hurt_[MAX_HURT];
  int hurtCount_ = 0;
};

class PoisonView : public ThrownMissile {
 public:
  static constexpr float FORCE = 100;
  static constexpr int DAMAGE = 90;

  static void RegisterMessages(zen::MessageTable& t);
  bool isBlast = false;

  void OnEnable() override;
  void OnTriggerEnter(zen::Collider& other);
  /// The burst: a poison cloud from the effect pool where the flask is; the flask is put away.
  void Blast();
};
