// Ink drawing: during the pre-game phase the finger's path on the ground becomes deployment
// points, one every minDistanceToDraw; each point costs one ink of the selected troop button and
// one of the level's total. A stroke ends on release or when a budget is spent, and its points
// become own units at once.
#pragma once

#include <functional>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/canvas/image.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/math.h"

class DeployButtonView;

/// One in the game scene, reached through `Controller::self->drawController`.
class DrawController : public zen::Behaviour {
 public:
  /// Extra total ink of the rewarded video.
  static constexpr int VIDEO_INK = 3;
  /// Shows a rewarded video and reports whether it was earned (the ad service installs it).
  static inline std::function<void(std::function<void(bool)>)> showVideoAd;

  /// Accepted points of the current stroke, in order.
  std::vector<zen::Vec3> touchPositions;
  /// The ink display, scaled up while a stroke is drawn.
  zen::Ref<zen::GameObject> inkParent;
  /// Share of the stroke budget used by the current stroke.
  zen::Ref<zen::Image> inkFill;
  /// Share of the total ink used.
  zen::Ref<zen::Image> totalInkFill;
  /// Depth in front of the camera at which a screen point becomes a world point.
  float zOffset = 10;
  /// A stroke is being drawn.
  bool isDown = false;
  /// Least distance between two successive points of a stroke.
  float minDistanceToDraw = 0.5f;
  zen::Ref<zen::LineRenderer> lineRenderer;
  /// The in-game canvas; touches over its elements do not draw.
  zen::Ref<zen::Canvas> canvas;
  /// Troop type being drawn.
  int selectedIndex = 0;
  /// Drawing input is armed.
  bool startDrawing = false;
  /// Layers the ground ray cast may hit.
  int groundLayer = 1 << 14;
  /// Places a marker at every accepted point.
  bool debugDraw = false;
  /// Cursor marker moved to every sampled point; also the template of the point markers.
  zen::Ref<zen::GameObject> debugCube;
  std::vector<zen::Ref<zen::GameObject>> debugCubeList;
  /// Length of the ground ray cast.
  float maxDistance = 100;
  zen::Ref<DeployButtonView> currentDeployButtonView;
  /// Drawing area: z between minZToDraw and maxZToDraw, x between minXToDraw and -minXToDraw.
  float minZToDraw = -12;
  float maxZToDraw = 12;
  float minXToDraw = -12;
  /// Shown for a second when the total ink is spent.
  zen::Ref<zen::GameObject> unitFullMessage;
  /// Hint asking the player to draw; hidden at the first touch.
  zen::Ref<zen::GameObject> drawHereText;
  int totalAvailableInk = 0;
  int totalInkUsed = 0;
  /// Stroke budget: the most points the current stroke may have.
  float currentUnitMaxInk = 25;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  /// Arms drawing with `deployButtonView`; its current ink becomes the stroke budget.
  void StartDrawing(DeployButtonView* deployButtonView);
  /// Adds `count` to the total ink.
  void SetTotalAvailableInk(int count);
  int GetTotalAvailableInk() const { return totalAvailableInk; }
  /// The total fill shows totalInkUsed / totalAvailableInk.
  void UpdateTotalInkFill();
  /// Empties the stroke and its line.
  void Clear();
  /// Samples one point of the current stroke.
  void Draw();
  /// The ground point under the pointer, limited to the drawing area.
  zen::Vec3 GetPosition();
  /// The point under `screen` (pixels, origin bottom-left), limited to the drawing area.
  zen::Vec3 GetPosition(zen::Vec2 screen);
  /// Ends the stroke: its units are created and drawing is armed again with the same button.
  void Spawn();
  /// A copy of debugCube at `position`, kept in debugCubeList.
  void DebugDraw(zen::Vec3 position);
  /// Offers the ink video once per pre-game phase.
  void ShowVideoOffer();
  /// Shows a rewarded video; the reward adds VIDEO_INK to the total ink.
  void WatchToAddThreeInk();
  /// The video's answer: on true, more total ink and drawing armed.
  void OnInkVideoResult(bool rewarded);
  /// Shows unitFullMessage for one second.
  zen::Routine UnitFullMessage();
  /// Pulses the current button: it has no ink left.
  zen::Routine ShowEmptyButton();

  /// Battle start: drawing stops.
  void OnGameStart();

 private:
  zen::Vec3 ClampToArea(zen::Vec3 p) const;
};
