// Cam::CameraController: the battle camera rig. Before the battle it shows the field from the
// drawing position; at the battle start it swings into its battle position over 3 s and then
// slides along the field to keep the player's rearmost living unit in view. A spectator rig,
// driven by two on-screen joysticks, can be swapped in. It also paints the background colour.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {
class Camera;
class GameObject;
class Transform;
}  // namespace zen

class VirtualJoystick;

namespace Cam {

/// One in the game scene, reached through `Controller::self->cameraController`.
class CameraController : public zen::Behaviour {
 public:
  /// Local position of the battle camera in its rig once the battle runs.
  static constexpr zen::Vec3 BATTLE_CAMERA_POSITION{0, 1.7f, -32.3f};
  /// Euler angles of the battle rig once the battle runs.
  static constexpr zen::Vec3 BATTLE_RIG_ANGLES{16.322f, 0, 0};
  /// Seconds of the swing into the battle position.
  static constexpr float BATTLE_MOVE_TIME = 3;
  /// Per-frame fraction of the way to the followed point.
  static constexpr float FOLLOW_FRACTION = 0.025f;
  /// Followed z when the player has no living unit.
  static constexpr float NO_UNIT_Z = 100;

  /// Rig of the battle camera, moved along the field and tilted at battle start.
  zen::Ref<zen::Transform> mainCamParent;
  /// The battle camera; the drawing turns touches into ground points through it.
  zen::Ref<zen::Camera> mainCamera;
  /// Pitch node of the spectator rig; the spectator mode is on while its object is active.
  zen::Ref<zen::Transform> spectatorCamParent;
  /// Base of the spectator rig, moved and turned about the vertical axis.
  zen::Ref<zen::Transform> spectatorCamParentP;
  zen::Ref<zen::Camera> spectatorCamera;
  /// The battle rig follows the army.
  bool isToFollow = false;
  /// The after-frame camera work runs.
  bool isToUpdate = true;
  /// Joysticks that move and turn the spectator rig.
  zen::Ref<VirtualJoystick> cameraMoverJs;
  zen::Ref<VirtualJoystick> cameraRotatorJs;
  /// Button that switches the spectator mode on, and the spectator controls.
  zen::Ref<zen::GameObject> spectatorModeButton;
  zen::Ref<zen::GameObject> spectatorSection;

  void OnEnable() override;
  void OnDisable() override;
  /// The after-frame camera work: follow, then the spectator controls.
  void LateUpdate() override;

  /// Background colour of both cameras.
  void SetCameraColor(const zen::Color& color);
  /// Swaps the battle rig and the spectator rig.
  void ToggleSpectatorMode();
  /// (0, 0, z of the rearmost living own unit's animated character), z = 100 without one.
  zen::Vec3 GetLastPlayerPos() const;
  /// Spectator controls.
  void Move();
  void Rotate();

  /// Swings into the battle position, starts following and offers the spectator mode.
  void OnGameStart();
  /// Stops following and the spectator controls; withdraws the spectator mode button.
  void OnVictory();

  /// "pregame", "battle", "after" or, while the spectator rig is active, "spectator".
  const char* modeName() const;
};

}  // namespace Cam
