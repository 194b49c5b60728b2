// The bomb carrier: PlayerBombCarrierView walks the carrier to its enemy and, at its first strike,
// sets off its bomb; BombCarrierView is the blast: every unit of the opponent list within range is
// thrown and hurt once, the carrier is thrown and dies, and every unit of the player's list near
// the bomb is thrown unhurt. A flash, a boom and a heavy haptic pulse go with it.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class AudioSource;
class GameObject;
class MessageTable;
class ParticleSystem;
class Transform;
}  // namespace zen

class PlayerView;

/// On the carrier's root object.
class PlayerBombCarrierView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);
  /// "AttackIndex" of the strike.
  static constexpr int SWING_INDEX = 2;

  zen::Ref<PlayerView> playerView;
  float minDistanceToAttack = 3;
  float dt = 1;
  /// The bomb, carrying BombCarrierView.
  zen::Ref<zen::GameObject> carrierBomb;
  zen::Ref<zen::ParticleSystem> carrierBombParticle;
  float bombBlastAffectRange = 4.5f;
  zen::Ref<zen::Transform> playerBombStickCarrierOnHit, playerBombStickCarrierOnIdle;

  void OnEnable() override;
  void Start() override;
  void Update() override;
  /// Sets the bomb off.
  void BlustBomb();
  void OnDead();

 private:
  void StrikeStep(PlayerView& v, PlayerView& enemy);
};

/// On the bomb.
class BombCarrierView : public zen::Behaviour {
 public:
  static constexpr float CARRIER_FORCE = 700;

  zen::Ref<zen::ParticleSystem> bombBlastParticle;
  float blastActionForce = 900;
  int maxAffectOnOpponentHp = 95;
  std::vector<zen::Ref<PlayerView>> attackList;
  /// The boom, played where the bomb is.
  zen::Ref<zen::AudioSource> blastSound;
  /// Whether the bomb has gone off (it goes off once).
  bool blasted = false;

  void BlastTheBomb(PlayerView& carrier, float range);
};
