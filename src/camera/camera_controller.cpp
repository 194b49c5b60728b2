/*
 * Steers the battle camera rig and the spectator rig from game events and joystick input.
 * OnGameStart starts the swing and the following, LateUpdate then does the work of each frame, and
 * OnVictory stops it. The flags isToFollow and isToUpdate carry the phase between these calls,
 * while the spectator mode is read from whether its rig is active.
 */
#include "camera/camera_controller.h"

#include <algorithm>

#include "battle/battle_controller.h"
#include "battle/player_view.h"
#include "camera/virtual_joystick.h"
#include "core/controller.h"
#include "core/game_controller.h"
#include "levels/player_controller.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/tween/tweens.h"

namespace Cam {

void CameraController::OnEnable() {
  isToUpdate = true;
  // Paired with the removals in OnDisable; without them the events would still call a disabled
  // controller.
  GameController::OnGameStart.Add(this, &CameraController::OnGameStart);
  BattleController::OnVictory.Add(this, &CameraController::OnVictory);
}

void CameraController::OnDisable() {
  GameController::OnGameStart.Remove(this, &CameraController::OnGameStart);
  BattleController::OnVictory.Remove(this, &CameraController::OnVictory);
}

void CameraController::OnGameStart() {
  // The swing moves the camera inside its rig and turns the rig, but leaves the rig's position
  // alone, because LateUpdate writes that from the same moment on.
  if (zen::Camera* cam = mainCamera.get())
    zen::Tweens::LocalMove(&cam->transform(), BATTLE_CAMERA_POSITION, BATTLE_MOVE_TIME);
  if (zen::Transform* rig = mainCamParent.get())
    zen::Tweens::Rotate(rig, BATTLE_RIG_ANGLES, BATTLE_MOVE_TIME, zen::RotateMode::Shortest);
  isToFollow = true;
  // The spectator mode is offered during the battle only.
  if (zen::GameObject* b = spectatorModeButton.get()) b->SetActive(true);
}

void CameraController::OnVictory() {
  isToFollow = false;
  if (VirtualJoystick* js = cameraMoverJs.get()) js->isDragging = false;
  isToUpdate = false;
  if (zen::GameObject* b = spectatorModeButton.get()) b->SetActive(false);
}

void CameraController::LateUpdate() {
  if (!isToUpdate) return;
  // Each call covers 0.025 of the remaining gap: from 40 units away the first step is 1, the next
  // 0.975, and half the gap is gone after about 28 calls. Following goes on while the spectator
  // rig is shown, so the battle view is up to date on return.
  if (isToFollow)
    if (zen::Transform* rig = mainCamParent.get())
      rig->SetPosition(zen::Lerp(rig->position(), GetLastPlayerPos(), FOLLOW_FRACTION));
  if (zen::Transform* s = spectatorCamParent.get(); s && s->gameObject().activeInHierarchy()) {
    Move();
    Rotate();
  }
}

void CameraController::SetCameraColor(const zen::Color& color) {
  if (zen::Camera* c = mainCamera.get()) c->SetBackgroundColor(color);
  if (zen::Camera* c = spectatorCamera.get()) c->SetBackgroundColor(color);
}

void CameraController::ToggleSpectatorMode() {
  if (zen::GameObject* b = spectatorModeButton.get()) b->SetActive(false);
  if (zen::GameObject* s = spectatorSection.get()) s->SetActive(false);
  zen::Transform* spectator = spectatorCamParent.get();
  zen::Transform* battle = mainCamParent.get();
  if (spectator && spectator->gameObject().activeSelf()) {
    if (battle) battle->gameObject().SetActive(true);
    spectator->gameObject().SetActive(false);
    if (zen::GameObject* b = spectatorModeButton.get()) b->SetActive(true);
  } else {
    if (zen::GameObject* s = spectatorSection.get()) s->SetActive(true);
    if (battle) battle->gameObject().SetActive(false);
    if (spectator) spectator->gameObject().SetActive(true);
  }
}

zen::Vec3 CameraController::GetLastPlayerPos() const {
  // Start value of the minimum as well as the fallback, so the result never exceeds 100. Living
  // units at z 12, -4 and 30 give -4.
  float z = NO_UNIT_Z;
  Controller* hub = Controller::self.get();
  PlayerController* players = hub ? hub->playerController.get() : nullptr;
  if (players)
    for (const zen::Ref<PlayerView>& r : players->selfPlayers) {
      const PlayerView* u = r.get();
      if (!u || u->isDead) continue;
      z = std::min(z, u->animatedCharacter().position().z);
    }
  return {0, 0, z};
}

void CameraController::Move() {
  VirtualJoystick* js = cameraMoverJs.get();
  zen::Transform* base = spectatorCamParentP.get();
  if (!js || !base || !js->isDragging) return;
  base->Translate(js->InputDirection * js->distance, false);
}

void CameraController::Rotate() {
  VirtualJoystick* js = cameraRotatorJs.get();
  if (!js || !js->isDragging) return;
  // Pitch and yaw go to separate nodes, and either still works if the other is not set. An
  // InputDirection of (0.5, 0, 1) with distance 2 adds 2 degrees of pitch and takes 1 degree of
  // yaw.
  if (zen::Transform* pitch = spectatorCamParent.get())
    pitch->SetEulerAngles(pitch->eulerAngles() + zen::Vec3{js->InputDirection.z * js->distance, 0, 0});
  if (zen::Transform* base = spectatorCamParentP.get())
    base->SetEulerAngles(base->eulerAngles() + zen::Vec3{0, -js->InputDirection.x * js->distance, 0});
}

const char* CameraController::modeName() const {
  // Tested first because OnVictory leaves an active spectator rig on; the answer is then
  // "spectator", not "after".
  if (zen::Transform* s = spectatorCamParent.get(); s && s->gameObject().activeInHierarchy())
    return "spectator";
  if (!isToUpdate) return "after";
  return isToFollow ? "battle" : "pregame";
}

}  // namespace Cam
