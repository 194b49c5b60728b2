// The boar rider: PlayerBoarRiderView runs the rider at its enemy on its boar, speeds up to the
// charge in the last stretch and, within reach, lets the boar strike; BoarRiderView is the boar's
// strike, which throws and hurts every unit of the opponent list within 4 units; AnimationEvents
// receives the boar's strike clip events.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class Animator;
class Collider;
class GameObject;
class MessageTable;
class ParticleSystem;
}  // namespace zen

class PlayerView;
class BoarRiderView;

/// On the rider's root object.
class PlayerBoarRiderView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);
  /// Speed of the run before the charge.
  static constexpr float RUN_SPEED = 4.5f;
  /// "AttackIndex" of the rider's swing.
  static constexpr int SWING_INDEX = 2;

  zen::Ref<PlayerView> playerView;
  zen::Ref<BoarRiderView> boarRiderView;
  zen::Ref<zen::GameObject> boar;
  zen::Ref<zen::Animator> boarAnim;
  zen::Ref<zen::ParticleSystem> boarRunParticke;
  std::vector<zen::Ref<zen::GameObject>> holderList;
  float minDistanceToAttack = 4;
  float minDistanceToHit = 2;
  float minTimeToAttack = 2, maxTimeToAttack = 5;
  /// Speed of the charge.
  float attackForce = 11;
  float dt = 1;
  bool isRun = true;
  bool isAttuckHit = false;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnDead();

 private:
  void ChargeStep(PlayerView& v, PlayerView& enemy);
  void Face(PlayerView& v, PlayerView& enemy);
  void SetBoar(const char* parameter, bool on);
  void HandleVictory();
};

/// On the boar.
class BoarRiderView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);
  static constexpr float HIT_RADIUS = 4;
  static constexpr float FORCE = 700;
  static constexpr int DAMAGE = 100;

  zen::Ref<PlayerView> playerView;
  zen::Ref<PlayerBoarRiderView> playerBoarRiderView;
  zen::Ref<PlayerView> oponentPlayerView;
  /// The strike may now throw the enemy the boar touches.
  bool isHitForceNow = false;

  void OnEnable() override;
  /// Throws and hurts every unit of the opponent list within HIT_RADIUS of the rider.
  void HitNow();
  void OnTriggerEnter(zen::Collider& other);
};

/// On the boar's animated object: the events of its strike clip.
class AnimationEvents : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);
  zen::Ref<PlayerBoarRiderView> riderView;

  void BoarAttackStart();
  void HitNow();
  void BoarAttackDone();
};
