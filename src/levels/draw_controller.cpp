/*
 * Turns pointer movement before the battle into strokes of ground points and passes each finished
 * stroke to the player controller. StartDrawing arms input with a button, a press begins a stroke,
 * Draw samples it frame by frame, and Spawn hands over the points and arms the same button again.
 * Two budgets limit a stroke: the ink the button had when armed, and the level's total ink.
 * Running out of either ends the stroke and triggers a message or a pulse of the button.
 */
#include "levels/draw_controller.h"

#include <algorithm>

#include "core/controller.h"
#include "core/game_controller.h"
#include "core/global_data.h"
#include "core/wait.h"
#include "levels/deploy_button_view.h"
#include "levels/level_controller.h"
#include "levels/player_controller.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"
#include "platform/tween/tweens.h"
#include "services/sound_manager.h"
#include "ui/pop_up.h"
#include "ui/ui_controller.h"
#include "util/actions.h"
#include "util/game_behaviour.h"

namespace {
Controller* Hub() { return Controller::self.get(); }

bool IsFirstLevel() {
  Controller* hub = Hub();
  LevelController* levels = hub ? hub->levelController.get() : nullptr;
  return levels && levels->GetCurrentLevelIndex() == 0;
}

UIController* Display() {
  Controller* hub = Hub();
  return hub ? hub->uiController.get() : nullptr;
}
}  // namespace

void DrawController::OnEnable() { GameController::OnGameStart.Add(this, &DrawController::OnGameStart); }
void DrawController::OnDisable() { GameController::OnGameStart.Remove(this, &DrawController::OnGameStart); }
void DrawController::OnGameStart() { startDrawing = false; }

void DrawController::Update() {
  if (!GlobalData::isInPreGame) return;
  zen::Vec3 m = zen::Input::mousePosition();
  zen::Vec2 screen{m.x, m.y};
  PopUp* popUp = PopUp::Instance.get();
  // Returns before any button state is read, so a pointer over the canvas or the pop-up neither
  // starts nor extends a stroke.
  if (GameBehaviour::IsPointerOverUIObject(canvas.get(), screen) ||
      (popUp && GameBehaviour::IsPointerOverUIObject(popUp->canvas.get(), screen)))
    return;
  if (startDrawing && totalInkUsed >= totalAvailableInk) ShowVideoOffer();
  bool pressed = zen::Input::GetMouseButtonDown(0);
  if (pressed && !GlobalData::isInGamePlay) {
    if (drawHereText) drawHereText->SetActive(false);
    if (totalInkUsed >= totalAvailableInk) {
      StopAllCoroutines();
      StartCoroutine(UnitFullMessage());
    }
    // When both budgets are spent, this pulse replaces the full message started just above.
    if (currentUnitMaxInk == 0) {
      StopAllCoroutines();
      StartCoroutine(ShowEmptyButton());
    }
  }
  if (!startDrawing) return;
  if (pressed) {
    if (UIController* ui = Display(); ui && ui->step1tutorial) ui->step1tutorial->SetActive(false);
    if (inkParent) zen::Tweens::Scale(&inkParent->transform(), zen::Vec3::One(), 0.4f);
    // Old points must go before isDown is set, or the new stroke would continue the previous line
    // and count its points against the budget.
    Clear();
    isDown = true;
  }
  // Handled before Draw: Spawn clears isDown, so no further point is sampled in the frame of the
  // release.
  if (zen::Input::GetMouseButtonUp(0)) Spawn();
  if (isDown) Draw();
}

void DrawController::StartDrawing(DeployButtonView* deployButtonView) {
  if (!deployButtonView) return;
  startDrawing = true;
  currentDeployButtonView = deployButtonView;
  selectedIndex = deployButtonView->index;
  // A snapshot that stays fixed during the stroke while Draw lowers the button's own ink. With 10
  // ink, three points leave the button at 7 but the budget at 10, so the stroke fill shows 0.3.
  currentUnitMaxInk = float(deployButtonView->currentInk);
}

void DrawController::SetTotalAvailableInk(int count) { totalAvailableInk += count; }

void DrawController::UpdateTotalInkFill() {
  if (!totalInkFill) return;
  // A total of 0 is shown as full, which also avoids dividing by zero; 5 used of 20 shows 0.25.
  totalInkFill->fillAmount =
      totalAvailableInk > 0 ? std::clamp(float(totalInkUsed) / float(totalAvailableInk), 0.f, 1.f) : 1.f;
}

void DrawController::Clear() {
  touchPositions.clear();
  if (lineRenderer) lineRenderer->SetPositionCount(0);
}

void DrawController::Draw() {
  // Unlike Spawn, this also leaves drawing disarmed, so StartDrawing or a rewarded video has to
  // arm it again.
  auto stop = [this] {
    Clear();
    isDown = false;
    startDrawing = false;
  };
  if (totalInkUsed >= totalAvailableInk) {
    StopAllCoroutines();
    StartCoroutine(UnitFullMessage());
    if (currentUnitMaxInk == 0) {
      StopAllCoroutines();
      StartCoroutine(ShowEmptyButton());
    }
    stop();
    return;
  }
  if (currentUnitMaxInk == 0) {
    StopAllCoroutines();
    StartCoroutine(ShowEmptyButton());
    stop();
    return;
  }
  zen::Vec3 p = GetPosition();
  if (debugCube) debugCube->transform().SetPosition(p);
  // Measured from the last accepted point, not the last frame, so slow movement still adds a point
  // once it has covered the distance. The first point of a stroke is accepted without this test.
  if (!touchPositions.empty() && zen::Distance(touchPositions.back(), p) < minDistanceToDraw) return;

  touchPositions.push_back(p);
  int n = int(touchPositions.size());
  if (lineRenderer) lineRenderer->SetPositions(touchPositions);
  if (SoundManager* s = SoundManager::Instance.get()) s->HapticLight();
  if (debugDraw) DebugDraw(p);
  if (DeployButtonView* b = currentDeployButtonView.get()) {
    b->currentInk -= 1;
    b->UpdateInk();
  }
  totalInkUsed += 1;
  if (inkFill)
    inkFill->fillAmount = currentUnitMaxInk > 0 ? std::clamp(n / currentUnitMaxInk, 0.f, 1.f) : 0.f;
  UpdateTotalInkFill();
  // Spending a budget ends the stroke with the finger still down; further movement draws nothing
  // until a new press.
  if (n >= currentUnitMaxInk || totalInkUsed >= totalAvailableInk) Spawn();
}

zen::Vec3 DrawController::GetPosition() {
  zen::Vec3 m = zen::Input::mousePosition();
  return GetPosition({m.x, m.y});
}

zen::Vec3 DrawController::GetPosition(zen::Vec2 screen) {
  // The battle camera is the scene's main camera.
  zen::Camera* cam = zen::Camera::main();
  if (!cam) return ClampToArea({});
  zen::Vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, zOffset});
  zen::Vec3 origin = cam->transform().position();
  zen::Vec3 p = w;
  zen::RaycastHit hit;
  // Casts from the camera through the point at zOffset depth. If no ground is hit within
  // maxDistance, that point itself is used.
  if (zen::Physics::Raycast(origin, (w - origin).Normalized(), hit, maxDistance, groundLayer)) p = hit.point;
  return ClampToArea(p);
}

zen::Vec3 DrawController::ClampToArea(zen::Vec3 p) const {
  // Ordering the bounds accepts either sign: -12 and 12 both give -12 to 12. std::clamp requires
  // the lower bound not to exceed the upper one.
  p.x = std::clamp(p.x, std::min(minXToDraw, -minXToDraw), std::max(minXToDraw, -minXToDraw));
  p.z = std::clamp(p.z, std::min(minZToDraw, maxZToDraw), std::max(minZToDraw, maxZToDraw));
  return p;
}

void DrawController::Spawn() {
  Controller* hub = Hub();
  // Must come before Clear, which empties the points being passed.
  if (PlayerController* players = hub ? hub->playerController.get() : nullptr)
    players->Spawn(selectedIndex, touchPositions);
  if (inkParent) zen::Tweens::Scale(&inkParent->transform(), zen::Vec3::Zero(), 0.4f);
  Clear();
  isDown = false;
  startDrawing = false;
  if (IsFirstLevel())
    if (UIController* ui = Display(); ui && ui->step2tutorial) ui->step2tutorial->SetActive(true);
  // Takes the button's reduced ink as the next budget: 10 less a stroke of 3 gives 7. With no
  // button, StartDrawing returns at once and drawing stays disarmed.
  StartDrawing(currentDeployButtonView.get());
}

void DrawController::DebugDraw(zen::Vec3 position) {
  if (!debugCube) return;
  zen::GameObject* marker = zen::Instantiate(*debugCube);
  marker->transform().SetPosition(position);
  marker->SetActive(true);
  debugCubeList.emplace_back(marker);
}

void DrawController::ShowVideoOffer() {
  if (UIController* ui = Display()) ui->ShowVideoInkButton();
}

void DrawController::WatchToAddThreeInk() {
  if (!showVideoAd) {
    zen::Log::Warning("DrawController: no ad service to show the ink video");
    return;
  }
  // The answer may arrive later, so the callback holds a Ref and tests it instead of capturing a
  // bare this.
  zen::Ref<DrawController> self(this);
  showVideoAd([self](bool rewarded) {
    if (self) self->OnInkVideoResult(rewarded);
  });
}

void DrawController::OnInkVideoResult(bool rewarded) {
  if (!rewarded) return;
  // Only the level's total grows; the button's own ink is unchanged. With 20 of 20 used, the total
  // becomes 23 and the fill drops to about 0.87.
  totalAvailableInk += VIDEO_INK;
  UpdateTotalInkFill();
  startDrawing = true;
}

zen::Routine DrawController::UnitFullMessage() {
  if (unitFullMessage) unitFullMessage->SetActive(true);
  co_await Wait::one;
  if (unitFullMessage) unitFullMessage->SetActive(false);
}

zen::Routine DrawController::ShowEmptyButton() {
  // The caller's StopAllCoroutines may have cut UnitFullMessage off before it hid its text, so the
  // text is hidden here.
  if (unitFullMessage) unitFullMessage->SetActive(false);
  zen::GameObject* button = currentDeployButtonView ? &currentDeployButtonView->gameObject() : nullptr;
  if (!button) co_return;
  // Two pulses of 0.4 seconds each, ending at the smaller scale of 0.81.
  const zen::Vec3 big = zen::Vec3::One(), small = zen::Vec3::One() * 0.81f;
  co_await Actions::ZoomTo(button, big, 0.2f);
  co_await Actions::ZoomTo(button, small, 0.2f);
  co_await Actions::ZoomTo(button, big, 0.2f);
  co_await Actions::ZoomTo(button, small, 0.2f);
}
