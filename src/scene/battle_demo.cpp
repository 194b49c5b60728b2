#include "scene/battle_demo.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "battle/battle_controller.h"
#include "battle/player_view.h"
#include "core/controller.h"
#include "core/global_data.h"
#include "levels/deploy_button_view.h"
#include "levels/draw_controller.h"
#include "levels/level_controller.h"
#include "levels/player_controller.h"
#include "platform/app/application.h"
#include "platform/app/automation.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input_feed.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace {

using nlohmann::json;
using zen::StepContext;
using zen::StepStatus;

bool Unlocked(const DeployButtonView& b) {
  return b.gameObject().activeInHierarchy() && !(b.locked && b.locked->activeSelf());
}

// {"deploy_line": {}}: every unlocked troop button is pressed in turn and a stretch of one line
// across the field drawn for it, sharing out the level's total ink, one pointer event per frame.
StepStatus DeployLineStep(const json&, StepContext& ctx) {
  Controller* hub = Controller::self.get();
  LevelController* levels = hub ? hub->levelController.get() : nullptr;
  DrawController* draw = hub ? hub->drawController.get() : nullptr;
  zen::Camera* cam = zen::Camera::main();
  if (!levels || !draw || !cam) {
    ctx.error = "deploy_line needs the game scene";
    return StepStatus::Failed;
  }
  if (ctx.frame == 0) {
    std::vector<DeployButtonView*> troops;
    for (auto& b : levels->buttons)
      if (b && Unlocked(*b)) troops.push_back(b.get());
    const int ink = draw->totalAvailableInk - draw->totalInkUsed;
    if (troops.empty() || ink <= 0) {
      ctx.error = "deploy_line: no unlocked troop or no ink";
      return StepStatus::Failed;
    }
    const int points = std::min(ink, int(2 * BattleDemo::HALF_WIDTH / BattleDemo::POINT_SPACING) + 1);
    const float x0 = -BattleDemo::POINT_SPACING * float(points - 1) * 0.5f;
    // One pointer event per entry: [kind, x, y] with kind 0 down, 1 move, 2 up (screen pixels).
    json events = json::array();
    int next = 0;
    for (size_t t = 0; t < troops.size() && next < points; ++t) {
      const int share = (points - next + int(troops.size() - t) - 1) / int(troops.size() - t);
      const int n = std::min(share, troops[t]->currentInk);
      if (n <= 0) continue;
      zen::RectTransform* rt = troops[t]->gameObject().GetComponent<zen::RectTransform>();
      if (!rt) continue;
      const zen::Vec2 c = rt->screenCenter();
      events.push_back({0, c.x, c.y});
      events.push_back({2, c.x, c.y});
      for (int i = 0; i < n; ++i) {
        const zen::Vec3 s = cam->WorldToScreenPoint(
            {x0 + BattleDemo::POINT_SPACING * float(next + i), 0, BattleDemo::LINE_Z});
        events.push_back({i == 0 ? 0 : 1, s.x, s.y});
      }
      events.push_back({2, events.back()[1], events.back()[2]});
      next += n;
    }
    ctx.scratch["events"] = events;
    std::printf("demo: level %s, drawing %d soldiers of %zu troop types\n", levels->currentLevelName.c_str(),
                next, troops.size());
    std::fflush(stdout);
  }
  const json& events = ctx.scratch["events"];
  const size_t k = size_t(ctx.frame);
  if (k >= events.size()) return StepStatus::Done;
  const json& e = events[k];
  const float x = e[1].get<float>(), y = e[2].get<float>();
  switch (e[0].get<int>()) {
    case 0:
      zen::InputFeed::PointerDown(x, y);
      break;
    case 1:
      zen::InputFeed::PointerMove(x, y);
      break;
    default:
      zen::InputFeed::PointerUp(x, y);
      break;
  }
  return StepStatus::Running;
}

// {"report": {"timeout": s}}: prints the living units per side every second of the battle and the
// result once the battle is decided.
StepStatus ReportStep(const json&, StepContext& ctx) {
  Controller* hub = Controller::self.get();
  PlayerController* players = hub ? hub->playerController.get() : nullptr;
  BattleController* battle = hub ? hub->battleController.get() : nullptr;
  if (!players || !battle) {
    ctx.error = "report needs the game scene";
    return StepStatus::Failed;
  }
  const int self = PlayerView::CountAlive(players->selfPlayers);
  const int enemy = PlayerView::CountAlive(players->opponentPlayerViews);
  const int second = int(ctx.elapsed);
  if (ctx.frame == 0 || second > ctx.scratch.value("second", -1)) {
    ctx.scratch["second"] = second;
    std::printf("battle %3d s: own %d, enemy %d\n", second, self, enemy);
    std::fflush(stdout);
  }
  if (GlobalData::isGameOver) {
    std::printf("result: %s after %.1f s (own %d, enemy %d alive)\n",
                battle->selfVictory ? "VICTORY" : "DEFEAT", ctx.elapsed, self, enemy);
    std::fflush(stdout);
    return StepStatus::Done;
  }
  const double timeout = ctx.options.value("timeout", 300.0);
  if (ctx.elapsed >= timeout) {
    ctx.error = "report: the battle was not decided after " + std::to_string(int(timeout)) + " s";
    return StepStatus::Failed;
  }
  return StepStatus::Running;
}

}  // namespace

const char* BattleDemo::Scenario() {
  return R"([
    {"wait": 0.5},
    {"press": "PlayButton"},
    {"wait": 0.5},
    {"deploy_line": {}},
    {"wait": 0.5},
    {"press": "GoButton"},
    {"until": "ingame", "timeout": 3},
    {"report": {}, "timeout": 300},
    {"wait": 1.5}
  ])";
}

void BattleDemo::Register() {
  static bool done = false;
  if (!done) {
    done = true;
    zen::Automation::RegisterStep("deploy_line", DeployLineStep);
    zen::Automation::RegisterStep("report", ReportStep);
  }
  zen::Application::SetDemoScenario(Scenario());
}
