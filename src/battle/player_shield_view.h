// PlayerShieldView: the shield bearer's shield: held in the hand, taken onto the weapon holder for
// the bash of a swing and back into the hand after it; in the hand while the bearer lies.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class MessageTable;
class Transform;
}  // namespace zen

class PlayerView;

/// On the unit's root object, next to PlayerView and its approach loop.
class PlayerShieldView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);

  zen::Ref<PlayerView> playerView;
  zen::Ref<zen::Transform> shield;
  /// The hand that holds it.
  zen::Ref<zen::Transform> rightHand;
  /// Pose templates: their local position and rotation are copied onto the shield in the hand and
  /// on the holder.
  zen::Ref<zen::Transform> rightHandShieldTransform;
  zen::Ref<zen::Transform> holderShieldTransform;

  void Awake() override;

  void OnFall() { SetShieldToHand(); }
  void OnFullRecovery() { SetShieldToHolder(); }
  /// Into `rightHand`, posed as `rightHandShieldTransform`.
  void SetShieldToHand();
  /// Onto the unit's holder 1, posed as `holderShieldTransform`.
  void SetShieldToHolder();

  /// Re-parents `item` under `parent` keeping its world pose, then gives it `pose`'s local position
  /// and rotation. Nothing when `item` or `parent` is missing.
  static void Carry(zen::Transform* item, zen::Transform* parent, const zen::Transform* pose);
};
