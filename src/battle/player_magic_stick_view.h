// PlayerMagicStickView: the magic stick bearer: the stick moves between hand and holder as the
// shield does, and each swing sets off a burst in front of the bearer that knocks over every
// enemy it touches for half a second.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"

namespace zen {
class GameObject;
class MessageTable;
class ParticleSystem;
class Transform;
}  // namespace zen

class PlayerView;

/// On the unit's root object, next to PlayerView and its approach loop.
class PlayerMagicStickView : public zen::Behaviour {
 public:
  /// Seconds the burst's hit object stays active.
  static constexpr float BURST_SECONDS = 0.5f;

  static void RegisterMessages(zen::MessageTable& t);

  zen::Ref<PlayerView> playerView;
  /// The burst: placed at the bearer's target root when it goes off.
  zen::Ref<zen::Transform> effect;
  /// The burst's hit trigger (a StickShooterView), active only during a burst.
  zen::Ref<zen::GameObject> collider;
  /// The side's particle system in use, and the two to choose from.
  zen::Ref<zen::ParticleSystem> ps;
  zen::Ref<zen::ParticleSystem> red;
  zen::Ref<zen::ParticleSystem> blue;
  zen::Ref<zen::Transform> stick;
  zen::Ref<zen::Transform> rightHand;
  zen::Ref<zen::Transform> rightHandShieldTransform;
  zen::Ref<zen::Transform> holderShieldTransform;

  void Awake() override;
  /// Picks the side's particle system.
  void Start() override;

  void OnFall() { SetShieldToHand(); }
  void OnFullRecovery() { SetShieldToHolder(); }
  void SetShieldToHand();
  void SetShieldToHolder();
  /// Animation event: the burst goes off at the target root.
  void MagicStick();

 private:
  zen::Routine CloseBurst();
};
