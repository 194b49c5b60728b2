#include "scene/levels_automation.h"

#include <nlohmann/json.hpp>

#include "battle/player_view.h"
#include "core/controller.h"
#include "levels/deploy_button_view.h"
#include "levels/draw_controller.h"
#include "levels/level_controller.h"
#include "levels/level_view.h"
#include "levels/player_controller.h"
#include "platform/app/automation.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input_feed.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/data_reader.h"

namespace {

using nlohmann::json;
using zen::StepContext;
using zen::StepStatus;

// {"draw": {"points": [[x, z], ...]}}: a press on the first point, one point per frame, a release
// after the last, all through the main camera and the real pointer path. With "release": false
// the finger stays down after the last point (a later draw step presses again).
StepStatus DrawStep(const json& arg, StepContext& ctx) {
  zen::DataReader r = ctx.Read();
  std::vector<zen::Vec2> pts;
  bool release = true;
  if (!arg.is_object() || !arg.contains("points")) {
    ctx.error = "draw needs {\"points\": [[x, z], ...]}";
    return StepStatus::Failed;
  }
  // Points far off the field would reach the pointer path as coordinates no screen has.
  if (!r.Known(ctx.options, {}) || !r.Known(arg, {"points", "release"}) ||
      !r.Points(arg, "points", pts, 1000, 10000) || !r.Bool(arg, "release", release))
    return StepStatus::Failed;
  if (pts.empty()) {
    ctx.error = "points: must not be empty";
    return StepStatus::Failed;
  }
  zen::Camera* cam = zen::Camera::main();
  if (!cam) {
    ctx.error = "draw needs a main camera";
    return StepStatus::Failed;
  }
  auto screen = [&](size_t i) {
    zen::Vec3 s = cam->WorldToScreenPoint({pts[i].x, 0, pts[i].y});
    return zen::Vec2{s.x, s.y};
  };
  size_t n = pts.size();
  size_t k = size_t(ctx.frame);
  if (k < n) {
    zen::Vec2 s = screen(k);
    if (k == 0)
      zen::InputFeed::PointerDown(s.x, s.y);
    else
      zen::InputFeed::PointerMove(s.x, s.y);
    return StepStatus::Running;
  }
  if (k == n && release) {
    zen::Vec2 s = screen(n - 1);
    zen::InputFeed::PointerUp(s.x, s.y);
    return StepStatus::Running;
  }
  return StepStatus::Done;
}

// {"select": 2}: the troop button of that index pressed at its centre, like the "press" step.
StepStatus SelectStep(const json& arg, StepContext& ctx) {
  int i = 0;
  zen::DataReader r = ctx.Read();
  if (!r.Known(ctx.options, {}) || !r.Require({{"index", arg}}, "index") ||
      !r.Int({{"index", arg}}, "index", i, 0, 1000))
    return StepStatus::Failed;
  if (!ctx.scratch.contains("x")) {
    Controller* hub = Controller::self.get();
    LevelController* levels = hub ? hub->levelController.get() : nullptr;
    if (!levels || i < 0 || i >= int(levels->buttons.size()) || !levels->buttons[size_t(i)]) {
      ctx.error = "no troop button " + std::to_string(i);
      return StepStatus::Failed;
    }
    DeployButtonView* b = levels->buttons[size_t(i)].get();
    zen::RectTransform* rt = b->gameObject().GetComponent<zen::RectTransform>();
    if (!b->gameObject().activeInHierarchy() || !rt) {
      if (ctx.elapsed < 2.0) return StepStatus::Running;
      ctx.error = "troop button " + std::to_string(i) + " is not shown";
      return StepStatus::Failed;
    }
    zen::Vec2 c = rt->screenCenter();
    if (c.x < 0 || c.y < 0 || c.x > zen::Screen::width() || c.y > zen::Screen::height()) {
      ctx.error = "troop button " + std::to_string(i) + " is off the screen";
      return StepStatus::Failed;
    }
    ctx.scratch["x"] = c.x;
    ctx.scratch["y"] = c.y;
    ctx.scratch["pressFrame"] = ctx.frame;
    zen::InputFeed::PointerDown(c.x, c.y);
    return StepStatus::Running;
  }
  int since = ctx.frame - ctx.scratch["pressFrame"].get<int>();
  if (since == 1) zen::InputFeed::PointerUp(ctx.scratch["x"].get<float>(), ctx.scratch["y"].get<float>());
  return since >= 2 ? StepStatus::Done : StepStatus::Running;
}

}  // namespace

void DescribeLevelsState(json& s) {
  Controller* hub = Controller::self.get();
  LevelController* levels = hub ? hub->levelController.get() : nullptr;
  DrawController* draw = hub ? hub->drawController.get() : nullptr;
  PlayerController* players = hub ? hub->playerController.get() : nullptr;
  json l = json::object();
  if (levels) {
    l["levelIndex"] = levels->GetCurrentLevelIndex();
    l["levelName"] = levels->currentLevelName;
    l["isPlayingRandomLevel"] = levels->isPlayingRandomLevel;
    l["opponentSize"] = levels->currentLevelView ? levels->currentLevelView->opponentSize : 0;
    l["selectedButton"] = levels->selectedButton ? json(levels->selectedButton->index) : json();
    // Keyed by index, so that an expectation can name only the buttons it is about.
    json buttons = json::object();
    for (auto& b : levels->buttons)
      if (b)
        buttons[std::to_string(b->index)] = {
            {"currentInk", b->currentInk}, {"maxInk", b->maxInk}, {"locked", levels->IsLocked(*b)}};
    l["buttons"] = buttons;
  }
  if (draw) {
    l["ink"] = {{"totalAvailableInk", draw->totalAvailableInk},
                {"totalInkUsed", draw->totalInkUsed},
                {"currentUnitMaxInk", draw->currentUnitMaxInk},
                {"startDrawing", draw->startDrawing},
                {"selectedIndex", draw->selectedIndex}};
  }
  if (players) {
    l["ownUnits"] = PlayerView::CountAlive(players->selfPlayers);
    l["enemyUnits"] = PlayerView::CountAlive(players->opponentPlayerViews);
    l["steps"] = players->steps.size();
  }
  s["levels"] = l;
}

void RegisterLevelsAutomation() {
  zen::Automation::RegisterStep("draw", DrawStep);
  zen::Automation::RegisterStep("select", SelectStep);
  zen::Automation::RegisterState("levels", DescribeLevelsState);
}

namespace {
// Scenario files are checked against the known steps when they load, before the first scene is
// built, so the steps are known from program start.
const bool kRegistered = (RegisterLevelsAutomation(), true);
}  // namespace
