#include "scene/battle_demo.h"

#include <algorithm>
#include <cmath>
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
#include "levels/level_data.h"
#include "levels/player_controller.h"
#include "platform/app/application.h"
#include "platform/app/automation.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input_feed.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "util/game_behaviour.h"

namespace {

using nlohmann::json;
using zen::StepContext;
using zen::StepStatus;

bool Unlocked(const DeployButtonView& b) {
  return b.gameObject().activeInHierarchy() && !(b.locked && b.locked->activeSelf());
}

// One stroke of the drawing: a troop button pressed, then its points drawn on the ground.
struct Stroke {
  DeployButtonView* troop;
  std::vector<zen::Vec3> points;
};

// Why the drawing cannot start, or empty; fills the unlocked troop buttons and the ink left.
std::string Prepare(std::vector<DeployButtonView*>& troops, int& ink) {
  Controller* hub = Controller::self.get();
  LevelController* levels = hub ? hub->levelController.get() : nullptr;
  DrawController* draw = hub ? hub->drawController.get() : nullptr;
  if (!levels || !draw || !zen::Camera::main()) return "needs the game scene";
  if (!levels->currentLevelView)
    return "the level template " + std::string(LevelData::PREFAB_PATH) + levels->currentLevelName +
           " did not load (its file is missing or bad; see the log)";
  for (auto& b : levels->buttons)
    if (b && Unlocked(*b)) troops.push_back(b.get());
  ink = draw->totalAvailableInk - draw->totalInkUsed;
  if (troops.empty() || ink <= 0) return "no unlocked troop or no ink";
  return {};
}

// The demo's drawing: one line across the field, a stretch of it for every unlocked troop type,
// sharing out the level's total ink.
std::vector<Stroke> LineStrokes(const std::vector<DeployButtonView*>& troops, int ink) {
  const int points = std::min(ink, int(2 * BattleDemo::HALF_WIDTH / BattleDemo::POINT_SPACING) + 1);
  const float x0 = -BattleDemo::POINT_SPACING * float(points - 1) * 0.5f;
  std::vector<Stroke> strokes;
  int next = 0;
  for (size_t t = 0; t < troops.size() && next < points; ++t) {
    const int share = (points - next + int(troops.size() - t) - 1) / int(troops.size() - t);
    const int n = std::min(share, troops[t]->currentInk);
    if (n <= 0) continue;
    Stroke s{troops[t], {}};
    for (int i = 0; i < n; ++i)
      s.points.push_back({x0 + BattleDemo::POINT_SPACING * float(next + i), 0, BattleDemo::LINE_Z});
    strokes.push_back(std::move(s));
    next += n;
  }
  return strokes;
}

zen::Vec2 Screen(const zen::Camera& cam, zen::Vec3 ground) {
  const zen::Vec3 at = cam.WorldToScreenPoint(ground);
  return {at.x, at.y};
}

// A player's scribble, drawn from the game's seeded generator: a few strokes of random troop types
// and lengths, each a wandering path through the drawing area.
std::vector<Stroke> RandomStrokes(const std::vector<DeployButtonView*>& troops, int ink) {
  const DrawController& draw = *Controller::self->drawController;
  const zen::Camera* cam = zen::Camera::main();
  const float xMin = std::min(draw.minXToDraw, -draw.minXToDraw), xMax = -xMin;
  const float zMin = std::min(draw.minZToDraw, draw.maxZToDraw),
              zMax = std::max(draw.minZToDraw, draw.maxZToDraw);
  std::vector<Stroke> strokes;
  // A stroke may come out empty (a troop without ink, a path over the buttons): draw another, so
  // that the scribble always deploys somebody.
  const int wanted = zen::Random::Range(1, 5);
  for (int tries = 0; int(strokes.size()) < wanted && ink > 0 && tries < 8 * wanted; ++tries) {
    DeployButtonView* troop = troops[size_t(zen::Random::Range(0, int(troops.size())))];
    const int most = std::min(ink, troop->currentInk);
    if (most <= 0) continue;
    Stroke s{troop, {}};
    zen::Vec3 p{zen::Random::Range(xMin, xMax), 0, zen::Random::Range(zMin, zMax)};
    float heading = zen::Random::Range(0.f, 6.2831853f);
    for (int i = zen::Random::Range(1, most + 1); i > 0; --i) {
      // A player draws around the buttons: a touch there would press them.
      if (!GameBehaviour::IsPointerOverUIObject(draw.canvas.get(), Screen(*cam, p))) s.points.push_back(p);
      heading += zen::Random::Range(-0.6f, 0.6f);
      zen::Vec3 q = p + zen::Vec3{std::cos(heading), 0, std::sin(heading)} * BattleDemo::POINT_SPACING;
      if (q.x < xMin || q.x > xMax || q.z < zMin || q.z > zMax) {  // turn back at the edge
        heading += 3.1415927f;
        q = p + zen::Vec3{std::cos(heading), 0, std::sin(heading)} * BattleDemo::POINT_SPACING;
      }
      p = {std::clamp(q.x, xMin, xMax), 0, std::clamp(q.z, zMin, zMax)};
    }
    ink -= int(s.points.size());
    if (!s.points.empty()) strokes.push_back(std::move(s));
  }
  return strokes;
}

// One pointer event per entry: [kind, x, y] with kind 0 down, 1 move, 2 up (screen pixels).
json PointerEvents(const std::vector<Stroke>& strokes) {
  zen::Camera* cam = zen::Camera::main();
  json events = json::array();
  for (const Stroke& s : strokes) {
    zen::RectTransform* rt = s.troop->gameObject().GetComponent<zen::RectTransform>();
    if (!rt || s.points.empty()) continue;
    const zen::Vec2 c = rt->screenCenter();
    events.push_back({0, c.x, c.y});
    events.push_back({2, c.x, c.y});
    for (size_t i = 0; i < s.points.size(); ++i) {
      const zen::Vec3 at = cam->WorldToScreenPoint(s.points[i]);
      events.push_back({i == 0 ? 0 : 1, at.x, at.y});
    }
    events.push_back({2, events.back()[1], events.back()[2]});
  }
  return events;
}

// {"deploy_line": {}} and {"deploy_random": {}}: the drawing is played through the real input
// path, one pointer event per frame.
StepStatus DeployStep(const char* name, bool random, const json& arg, StepContext& ctx) {
  if (!ctx.Read().Known(ctx.options, {}) || !ctx.Read().Known(arg, {})) return StepStatus::Failed;
  if (ctx.frame == 0) {
    std::vector<DeployButtonView*> troops;
    int ink = 0;
    if (std::string why = Prepare(troops, ink); !why.empty()) {
      ctx.error = std::string(name) + ": " + why;
      return StepStatus::Failed;
    }
    const std::vector<Stroke> strokes = random ? RandomStrokes(troops, ink) : LineStrokes(troops, ink);
    size_t soldiers = 0;
    for (const Stroke& s : strokes) soldiers += s.points.size();
    ctx.scratch["events"] = PointerEvents(strokes);
    std::printf("demo: level %s, drawing %zu soldiers in %zu strokes of %zu troop types\n",
                Controller::self->levelController->currentLevelName.c_str(), soldiers, strokes.size(),
                troops.size());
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

// {"report": {}, "timeout": s}: prints the living units per side every second of the battle and the
// result once the battle is decided.
StepStatus ReportStep(const json& arg, StepContext& ctx) {
  double timeout = 300;
  if (!ctx.Read().Known(arg, {}) || !ctx.Read().Known(ctx.options, {"timeout"}) ||
      !ctx.Read().Double(ctx.options, "timeout", timeout, 0, zen::kMaxStepSeconds))
    return StepStatus::Failed;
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
    zen::Automation::RegisterStep("deploy_line", [](const json& arg, StepContext& ctx) {
      return DeployStep("deploy_line", false, arg, ctx);
    });
    zen::Automation::RegisterStep("deploy_random", [](const json& arg, StepContext& ctx) {
      return DeployStep("deploy_random", true, arg, ctx);
    });
    zen::Automation::RegisterStep("report", ReportStep);
  }
  zen::Application::SetDemoScenario(Scenario());
}
