// AirTarget: lifts a unit's dead body on the balloon that a balloon arrow tied to it: the body
// hangs from an anchor that rises to y = 10 in 3 seconds, then it drops and the balloon flies off
// to y = 30 and is put away. BalloonView keeps a balloon upright whatever the body does.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class ConfigurableJoint;
class Transform;
}  // namespace zen

class PlayerView;

/// On every unit's root object.
class AirTarget : public zen::Behaviour {
 public:
  static constexpr float LIFT_HEIGHT = 10;
  static constexpr float BALLOON_HEIGHT = 30;
  static constexpr float LIFT_SECONDS = 3;

  zen::Ref<PlayerView> playerView;
  /// The lifting anchor (a kinematic body) and its joint, tied to the root muscle during a lift.
  zen::Ref<zen::Transform> targetTransform;
  zen::Ref<zen::ConfigurableJoint> targetConfigurableJoint;
  /// The unit is never lifted.
  bool isImmuneToAttack = false;
  /// The weapon holders' joints, taken at the lift.
  zen::Ref<zen::ConfigurableJoint> holder1Joint, holder2Joint;
  /// A lift is under way.
  bool isFlying = false;

  void Start() override { isFlying = false; }
  /// Lifts the unit's body on `balloon` (the unit argument is not used); ignored during a lift.
  void Fly(PlayerView* unit, zen::Transform& balloon);
  /// The lift is over.
  void AssignBackHolderRefs() { isFlying = false; }
  /// Whether the body hangs from the anchor now.
  bool isHanging() const { return hanging_; }

 private:
  void Drop(zen::Transform* balloon);
  bool hanging_ = false;
};

/// On a balloon: hangs upright in the world whatever its parent does.
class BalloonView : public zen::Behaviour {
 public:
  void LateUpdate() override;
};
