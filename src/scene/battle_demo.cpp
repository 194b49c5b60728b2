#include "scene/battle_demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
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
#include "platform/canvas/event_system.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input_feed.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/game_object.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "ui/ui_controller.h"

namespace {

using nlohmann::json;
using zen::StepContext;
using zen::StepStatus;

bool Unlocked(const DeployButtonView& b) {
  return b.gameObject().activeInHierarchy() && !(b.locked && b.locked->activeSelf());
}

// One stroke of the drawing: a troop button pressed, then its points drawn on the ground.
struct Stroke {
  zen::Ref<DeployButtonView> troop;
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

// Where the screen shows a ground point (pixels, origin bottom-left); false when it lies off the
// screen, where no finger can touch it.
bool OnScreen(zen::Vec3 ground, zen::Vec2& at) {
  const zen::Vec3 p = zen::Camera::main()->WorldToScreenPoint(ground);
  at = {p.x, p.y};
  return p.z > 0 && p.x >= 0 && p.y >= 0 && p.x < float(zen::Screen::width()) &&
         p.y < float(zen::Screen::height());
}

// A player's scribble, drawn from the game's seeded generator: a few strokes of random troop types
// and lengths, each a wandering path through the drawing area.
std::vector<Stroke> RandomStrokes(const std::vector<DeployButtonView*>& troops, int ink) {
  const DrawController& draw = *Controller::self->drawController;
  const zen::EventSystem* events = zen::EventSystem::current();
  const float xMin = std::min(draw.minXToDraw, -draw.minXToDraw), xMax = -xMin;
  const float zMin = std::min(draw.minZToDraw, draw.maxZToDraw),
              zMax = std::max(draw.minZToDraw, draw.maxZToDraw);
  std::vector<Stroke> strokes;
  // The ink each button has left after the strokes planned so far: a stroke never takes more.
  std::vector<int> left;
  for (const DeployButtonView* t : troops) left.push_back(t->currentInk);
  // A stroke may come out empty (a troop without ink, a path over the buttons): draw another, so
  // that the scribble always deploys somebody.
  const int wanted = zen::Random::Range(1, 5);
  for (int tries = 0; int(strokes.size()) < wanted && ink > 0 && tries < 8 * wanted; ++tries) {
    const size_t pick = size_t(zen::Random::Range(0, int(troops.size())));
    DeployButtonView* troop = troops[pick];
    const int most = std::min(ink, left[pick]);
    if (most <= 0) continue;
    Stroke s{troop, {}};
    zen::Vec3 p{zen::Random::Range(xMin, xMax), 0, zen::Random::Range(zMin, zMax)};
    float heading = zen::Random::Range(0.f, 6.2831853f);
    for (int i = zen::Random::Range(1, most + 1); i > 0; --i) {
      // A player draws around the buttons (a touch there would press them) and within the screen.
      if (zen::Vec2 at; OnScreen(p, at) && !(events && events->IsPointOverGameObject(at)))
        s.points.push_back(p);
      heading += zen::Random::Range(-0.6f, 0.6f);
      zen::Vec3 q = p + zen::Vec3{std::cos(heading), 0, std::sin(heading)} * BattleDemo::POINT_SPACING;
      if (q.x < xMin || q.x > xMax || q.z < zMin || q.z > zMax) {  // turn back at the edge
        heading += 3.1415927f;
        q = p + zen::Vec3{std::cos(heading), 0, std::sin(heading)} * BattleDemo::POINT_SPACING;
      }
      p = {std::clamp(q.x, xMin, xMax), 0, std::clamp(q.z, zMin, zMax)};
    }
    ink -= int(s.points.size());
    left[pick] -= int(s.points.size());
    if (!s.points.empty()) strokes.push_back(std::move(s));
  }
  return strokes;
}

zen::UiRect ScreenRect(const zen::RectTransform& rt) {
  zen::Vec3 c[4];
  rt.GetWorldCorners(c);
  const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
  const float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The part of the deploy bar that shows its buttons: the scroll view around the buttons' holder.
const zen::RectTransform* DeployViewport() {
  UIController* ui = Controller::self->uiController.get();
  zen::RectTransform* holder = ui ? ui->deployButtonsHolderRect.get() : nullptr;
  zen::Transform* parent = holder ? holder->transform().parent() : nullptr;
  return parent ? parent->gameObject().GetComponent<zen::RectTransform>() : nullptr;
}

// Whether a player can tap the troop button where it is now: wholly inside the bar's view and on
// the screen, and the topmost thing under its centre. Otherwise `shift` is the horizontal drag of
// the bar (pixels) that brings it to the middle of the view.
bool TroopInView(DeployButtonView& troop, zen::Vec2& centre, float& shift) {
  shift = 0;
  auto* rt = troop.gameObject().GetComponent<zen::RectTransform>();
  const zen::RectTransform* viewport = DeployViewport();
  zen::EventSystem* events = zen::EventSystem::current();
  if (!rt || !viewport || !events) return false;
  centre = rt->screenCenter();
  const zen::UiRect button = ScreenRect(*rt), view = ScreenRect(*viewport);
  const float left = std::max(view.xMin(), 0.f), right = std::min(view.xMax(), float(zen::Screen::width()));
  if (button.xMin() >= left && button.xMax() <= right &&
      zen::EventSystem::FindHandler(events->RaycastTopObject(centre), "OnPointerClick") ==
          &troop.gameObject())
    return true;
  shift = 0.5f * (left + right) - centre.x;
  return false;
}

// Plays the strokes through the real input path, one pointer event per frame, the way a player's
// finger goes: a troop button is tapped only once the bar shows it (else the bar is dragged first),
// and a point is touched only where the screen shows the ground at that moment: not off the screen,
// not on a button (the ink video button appears only once the ink is spent). Positions are taken
// when the event is played, since the bar's scroll and the buttons shown change as the drawing goes.
class StrokePlayer {
 public:
  StrokePlayer(std::vector<Stroke> strokes) : strokes_(std::move(strokes)) {}

  /// Plays the next pointer event; false once the drawing is over.
  bool Tick() {
    for (int guard = 0; guard < 100000 && stroke_ < strokes_.size(); ++guard) {
      Stroke& s = strokes_[stroke_];
      switch (phase_) {
        case Phase::Select: {
          float shift = 0;
          if (!s.troop) {  // the scene went away
            NextStroke();
            continue;
          }
          if (TroopInView(*s.troop, at_, shift)) {
            zen::InputFeed::PointerDown(at_.x, at_.y);
            phase_ = Phase::Tap;
            return true;
          }
          const zen::RectTransform* viewport = DeployViewport();
          if (shift == 0 || !viewport || drags_ >= MAX_DRAGS) {  // cannot be reached: the stroke is left out
            NextStroke();
            continue;
          }
          ++drags_;
          const zen::UiRect view = ScreenRect(*viewport);
          at_ = {std::clamp(view.center().x, 1.f, float(zen::Screen::width()) - 1), view.center().y};
          dragLeft_ = shift;
          zen::InputFeed::PointerDown(at_.x, at_.y);
          phase_ = Phase::Drag;
          return true;
        }
        case Phase::Drag: {
          const float step = std::clamp(dragLeft_, -DRAG_STEP, DRAG_STEP);
          at_.x += step;
          dragLeft_ -= step;
          zen::InputFeed::PointerMove(at_.x, at_.y);
          if (dragLeft_ == 0) phase_ = Phase::DragEnd;
          return true;
        }
        case Phase::DragEnd:
          zen::InputFeed::PointerUp(at_.x, at_.y);
          phase_ = Phase::Select;
          return true;
        case Phase::Tap:
          zen::InputFeed::PointerUp(at_.x, at_.y);
          phase_ = Phase::Draw;
          point_ = 0;
          return true;
        case Phase::Draw: {
          zen::EventSystem* events = zen::EventSystem::current();
          while (point_ < s.points.size()) {
            zen::Vec2 p;
            const bool visible = OnScreen(s.points[point_++], p);
            if (!visible || (events && events->IsPointOverGameObject(p))) continue;
            if (down_)
              zen::InputFeed::PointerMove(p.x, p.y);
            else
              zen::InputFeed::PointerDown(p.x, p.y);
            down_ = true;
            at_ = p;
            return true;
          }
          const bool lift = down_;
          NextStroke();
          if (!lift) continue;
          zen::InputFeed::PointerUp(at_.x, at_.y);
          return true;
        }
      }
    }
    return false;
  }

 private:
  enum class Phase { Select, Drag, DragEnd, Tap, Draw };
  /// Pixels the bar is dragged per frame, and the most drags to bring one button into view.
  static constexpr float DRAG_STEP = 40;
  static constexpr int MAX_DRAGS = 3;

  void NextStroke() {
    ++stroke_;
    phase_ = Phase::Select;
    down_ = false;
    drags_ = 0;
  }

  std::vector<Stroke> strokes_;
  size_t stroke_ = 0, point_ = 0;
  Phase phase_ = Phase::Select;
  bool down_ = false;
  int drags_ = 0;
  zen::Vec2 at_{};
  float dragLeft_ = 0;
};

// The drawing of the deploy step being played; one step runs at a time.
std::unique_ptr<StrokePlayer> gPlayer;
// The last drawing planned, for the automation state: [{"troop": button index, "soldiers": n}].
json gDrawing = json::array();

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
    std::vector<Stroke> strokes = random ? RandomStrokes(troops, ink) : LineStrokes(troops, ink);
    size_t soldiers = 0;
    gDrawing = json::array();
    for (const Stroke& s : strokes) {
      soldiers += s.points.size();
      gDrawing.push_back({{"troop", s.troop->index}, {"soldiers", s.points.size()}});
    }
    std::printf("demo: level %s, drawing %zu soldiers in %zu strokes of %zu troop types\n",
                Controller::self->levelController->currentLevelName.c_str(), soldiers, strokes.size(),
                troops.size());
    std::fflush(stdout);
    gPlayer = std::make_unique<StrokePlayer>(std::move(strokes));
  }
  if (gPlayer && gPlayer->Tick()) return StepStatus::Running;
  gPlayer.reset();
  return StepStatus::Done;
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
    zen::Automation::RegisterState("demo", [](json& state) { state["demo"] = {{"drawing", gDrawing}}; });
  }
  zen::Application::SetDemoScenario(Scenario());
}
