#include "scene/battle_automation.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "battle/battle_controller.h"
#include "battle/player_view.h"
#include "camera/camera_controller.h"
#include "core/controller.h"
#include "core/global_data.h"
#include "levels/player_controller.h"
#include "platform/app/automation.h"
#include "platform/render/camera.h"
#include "platform/scene/data_reader.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"

namespace {

using nlohmann::json;
using zen::StepContext;
using zen::StepStatus;

// Seconds between the decision and the game-over display (the in-game display's delay).
constexpr double GAME_OVER_DELAY = 1.0;
constexpr double DEFAULT_TIMEOUT = 60;
// A step places or kills at most this many units, and no farther than this from the field's centre.
constexpr int MAX_STEP_UNITS = 1000;
constexpr double MAX_STEP_REACH = 1000;

PlayerController* Players() {
  Controller* hub = Controller::self.get();
  return hub ? hub->playerController.get() : nullptr;
}

// Millimetres are enough for a scenario to compare positions exactly.
double Mm(float v) { return std::round(double(v) * 1000) / 1000; }
json V3(const zen::Vec3& v) { return json::array({Mm(v.x), Mm(v.y), Mm(v.z)}); }

bool Reached(const std::string& phase) {
  if (phase == "pregame") return GlobalData::isInPreGame;
  if (phase == "ingame") return GlobalData::isInGamePlay;
  // The blow that ends the battle has landed.
  if (phase == "decided") return GlobalData::isGameOver;
  // Game over: decided, and the display has had its second to switch to the game-over page.
  if (!GlobalData::isGameOver) return false;
  Controller* hub = Controller::self.get();
  BattleController* battle = hub ? hub->battleController.get() : nullptr;
  if (!battle || battle->victoryTime() < 0) return true;
  return zen::Time::timeAsDouble() - battle->victoryTime() >= GAME_OVER_DELAY - 1e-6;
}

// {"until": "gameover" | "decided" | "ingame" | "pregame", "timeout": seconds}
StepStatus UntilStep(const json& arg, StepContext& ctx) {
  std::string phase;
  double timeout = DEFAULT_TIMEOUT;
  zen::DataReader r = ctx.Read();
  if (!r.Known(ctx.options, {"timeout"}) || !r.Require({{"phase", arg}}, "phase") ||
      !r.Choice({{"phase", arg}}, "phase", phase, {"gameover", "decided", "ingame", "pregame"}) ||
      !r.Double(ctx.options, "timeout", timeout, 0, zen::kMaxStepSeconds))
    return StepStatus::Failed;
  if (Reached(phase)) return StepStatus::Done;
  if (ctx.elapsed >= timeout) {
    PlayerController* p = Players();
    ctx.error = "until " + phase + ": not reached after " + std::to_string(int(timeout)) + " s (self " +
                std::to_string(p ? PlayerView::CountAlive(p->selfPlayers) : 0) + ", enemy " +
                std::to_string(p ? PlayerView::CountAlive(p->opponentPlayerViews) : 0) + " alive)";
    return StepStatus::Failed;
  }
  return StepStatus::Running;
}

// {"kill": {"side": "enemy" | "self", "count": n}}: the first n living units of that side (all of
// them without a count) die in the next frame through their test switch. Finishes once they are dead.
StepStatus KillStep(const json& arg, StepContext& ctx) {
  std::string side;
  int count = MAX_STEP_UNITS;
  zen::DataReader r = ctx.Read();
  if (!arg.is_object()) {
    ctx.error = "kill needs {\"side\": \"enemy\" | \"self\", \"count\": n}";
    return StepStatus::Failed;
  }
  if (!r.Known(ctx.options, {}) || !r.Known(arg, {"side", "count"}) || !r.Require(arg, "side") ||
      !r.Choice(arg, "side", side, {"enemy", "self"}) || !r.Int(arg, "count", count, 0, MAX_STEP_UNITS))
    return StepStatus::Failed;
  PlayerController* players = Players();
  if (!players) {
    ctx.error = "kill needs a scene with a player controller";
    return StepStatus::Failed;
  }
  auto& list = side == "enemy" ? players->opponentPlayerViews : players->selfPlayers;
  if (ctx.frame == 0) {
    int target = PlayerView::CountAlive(list) - count;
    ctx.scratch["target"] = target < 0 ? 0 : target;
    for (auto& u : list) {
      if (count <= 0) break;
      if (u && !u->isDead) {
        u->triggerDead = true;
        --count;
      }
    }
  }
  if (PlayerView::CountAlive(list) <= ctx.scratch["target"].get<int>()) return StepStatus::Done;
  if (ctx.frame > 10) {
    ctx.error = "kill: the units did not die";
    return StepStatus::Failed;
  }
  return StepStatus::Running;
}

// {"spawn": {"troop": 0, "points": [[x, z], ...]}}: own units of a troop type straight onto the
// ground through the spawning, without the drawing input.
StepStatus SpawnStep(const json& arg, StepContext& ctx) {
  int troop = 0;
  std::vector<zen::Vec2> points;
  zen::DataReader r = ctx.Read();
  if (!arg.is_object()) {
    ctx.error = "spawn needs {\"troop\": i, \"points\": [[x, z], ...]}";
    return StepStatus::Failed;
  }
  if (!r.Known(ctx.options, {}) || !r.Known(arg, {"troop", "points"}) || !r.Require(arg, "points") ||
      !r.Points(arg, "points", points, MAX_STEP_REACH, MAX_STEP_UNITS))
    return StepStatus::Failed;
  PlayerController* players = Players();
  if (!players) {
    ctx.error = "spawn needs a scene with a player controller";
    return StepStatus::Failed;
  }
  if (!r.Int(arg, "troop", troop, 0, int(players->playerPrefabNames.size()) - 1)) return StepStatus::Failed;
  std::vector<zen::Vec3> places;
  for (const zen::Vec2& p : points) places.push_back({p.x, 0, p.y});
  players->Spawn(troop, places);
  return StepStatus::Done;
}

}  // namespace

void DescribeBattleState(json& s) {
  json b = json::object();
  Controller* hub = Controller::self.get();
  BattleController* battle = hub ? hub->battleController.get() : nullptr;
  b["decided"] = battle && battle->victoryTime() >= 0;
  b["selfVictory"] = battle ? battle->selfVictory : false;
  if (PlayerController* p = Players()) {
    b["alive"] = {{"self", PlayerView::CountAlive(p->selfPlayers)},
                  {"enemy", PlayerView::CountAlive(p->opponentPlayerViews)}};
    int engaged = 0;
    for (auto* list : {&p->selfPlayers, &p->opponentPlayerViews})
      for (auto& r : *list)
        if (r && !r->isDead && r->engagedWith) ++engaged;
    b["engaged"] = engaged;
  }
  if (Cam::CameraController* cam = hub ? hub->cameraController.get() : nullptr) {
    json c = {{"mode", cam->modeName()}};
    if (cam->mainCamParent) c["rig"] = V3(cam->mainCamParent->position());
    if (cam->mainCamera) {
      c["cameraLocal"] = V3(cam->mainCamera->transform().localPosition());
      c["rigAngles"] = V3(cam->mainCamParent ? cam->mainCamParent->eulerAngles() : zen::Vec3{});
      c["fieldOfView"] = cam->mainCamera->fieldOfView();
      c["position"] = V3(cam->mainCamera->transform().position());
      c["isMain"] = zen::Camera::main() == cam->mainCamera.get();
    }
    b["camera"] = c;
  }
  s["battle"] = b;
}

void RegisterBattleAutomation() {
  static bool done = false;
  if (done) return;
  done = true;
  zen::Automation::RegisterStep("until", UntilStep);
  zen::Automation::RegisterStep("kill", KillStep);
  zen::Automation::RegisterStep("spawn", SpawnStep);
  zen::Automation::RegisterState("battle", DescribeBattleState);
}
