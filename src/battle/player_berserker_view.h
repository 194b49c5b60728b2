// PlayerBerserkerView: the berserker's approach loop. As PlayerWeaponView, and once per enabling it
// leaps at an enemy within jumping range: the ragdoll is tied to the animated character, which
// jumps to a point 5 short of the enemy along z. The two axes are carried on the holder, taken
// into the hands when it falls and at victory, and turned during a swing.
#pragma once

#include "battle/player_weapon_view.h"

namespace zen {
class ConfigurableJoint;
class Rigidbody;
class Transform;
}  // namespace zen

/// On the unit's root object, next to PlayerView.
class PlayerBerserkerView : public PlayerWeaponView {
 public:
  /// Height of the leap above its straight path.
  static constexpr float JUMP_HEIGHT = 5;
  /// The leap ends this far short of the enemy along world z.
  static constexpr float JUMP_SHORT_Z = 5;
  /// Leap duration per unit of distance, seconds.
  static constexpr float JUMP_SPEED = 5;
  static constexpr float ROTATE_SECONDS = 0.2f;
  static constexpr float ROTATE_HOLD_SECONDS = 1;

  static void RegisterMessages(zen::MessageTable& t);

  float minDistanceToJump = 10;
  zen::Ref<zen::Transform> rightBerserker;
  zen::Ref<zen::Transform> leftBerserker;
  zen::Ref<zen::Transform> rightHandBerserkerTransform;
  zen::Ref<zen::Transform> leftHandBerserkerTransform;
  zen::Ref<zen::Transform> rightHolderBerserkerTransform;
  zen::Ref<zen::Transform> leftHolderBerserkerTransform;
  bool isJumping = false;
  /// Cleared only when the component is enabled.
  bool alreadyJumped = false;
  /// Template joints tying the ragdoll's root and feet to the leaping character; connected only
  /// during a leap.
  zen::Ref<zen::ConfigurableJoint> targetConfigurableJoint;
  zen::Ref<zen::ConfigurableJoint> rightFootJoint;
  zen::Ref<zen::ConfigurableJoint> leftFootJoint;
  /// Joints on the weapon holders and their bodies, taken at the leap and connected again after it.
  zen::Ref<zen::ConfigurableJoint> holder1Joint;
  zen::Ref<zen::ConfigurableJoint> holder2Joint;
  zen::Ref<zen::Rigidbody> holder1Body;
  zen::Ref<zen::Rigidbody> holder2Body;

  void OnEnable() override;
  void OnDisable() override;

  void OnFall() { SetAxesToHands(); }
  void OnFullRecovery() { SetAxesToHolders(); }
  void SetAxesToHands();
  /// Ignored once the game is over or the unit is dead.
  void SetAxesToHolders();
  /// Animation event: each axe turns to (0, -90, 0) and back a second later.
  void RotateAxe();
  /// Leaps at the engaged enemy `d` away; nothing once it has leapt.
  void Jump(float d);

 protected:
  void BeforeStrike(PlayerView& enemy, float d) override;
  bool HoldsWalking() const override { return isJumping; }

 private:
  void Land();
  void HandleVictory() { SetAxesToHands(); }

  float savedMappingWeight_ = 1;
  float savedPinWeight_ = 1;
};
