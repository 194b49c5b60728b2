// Automation steps that act through the screen: pressing a button by its object name through the
// real pointer path and UI hit test, and saving the last rendered frame.
#include "platform/app/ui_steps.h"

#include <algorithm>
#include <cmath>

#include "platform/app/automation.h"
#include "platform/canvas/button.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input_feed.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/screen_capture.h"
#include "platform/scene/data_reader.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

namespace zen {
namespace {

// A button the player could press now: active, interactable and reached by a tap at its centre.
Button* FindPressable(const std::string& name) {
  EventSystem* es = EventSystem::current();
  if (!es) return nullptr;
  auto names = es->HittableButtons();
  if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
  for (Button* b : FindObjectsOfType<Button>())
    if (b->gameObject().name() == name) return b;
  return nullptr;
}

std::string ButtonList() {
  EventSystem* es = EventSystem::current();
  std::string r;
  if (es)
    for (auto& n : es->HittableButtons()) r += (r.empty() ? "" : ", ") + n;
  return r.empty() ? "none" : r;
}

// A drag end: [x, y] in screen pixels (origin bottom-left) inside the screen, or the name of an
// object the pointer reaches there (its rectangle's centre, hit by the UI raycast).
bool DragPoint(const nlohmann::json& v, const char* what, Vec2* out, const DataReader& r) {
  if (v.is_string()) {
    const std::string name = v.get<std::string>();
    GameObject* go = GameObject::Find(name);
    auto* rt = go && go->activeInHierarchy() ? go->GetComponent<RectTransform>() : nullptr;
    EventSystem* es = EventSystem::current();
    if (!rt || !es) return r.Fail(what, "\"" + name + "\" is not a shown UI object");
    *out = rt->screenCenter();
    GameObject* hit = es->RaycastTopObject(*out);
    bool reached = false;
    for (Transform* t = hit ? &hit->transform() : nullptr; t && !reached; t = t->parent())
      reached = t == &go->transform();
    if (!reached) return r.Fail(what, "\"" + name + "\" is covered or cannot be touched");
    return true;
  }
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    return r.Fail(what, "must be [x, y] in pixels or an object name");
  const double x = v[0].get<double>(), y = v[1].get<double>();
  if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 || x > Screen::width() || y > Screen::height())
    return r.Fail(what, DumpJson(v) + " lies outside the " + std::to_string(Screen::width()) + "x" +
                            std::to_string(Screen::height()) + " screen");
  *out = {float(x), float(y)};
  return true;
}

}  // namespace

void RegisterUiSteps() {
  // {"drag": {"from": [x, y] or "Name", "to": [x, y], "duration": 0.3}}: the pointer goes down at
  // `from`, moves in a straight line at an even pace every frame for `duration` seconds and lifts
  // at `to`; "by": [dx, dy] instead of "to" is relative to `from`. Done the frame after the lift.
  Automation::RegisterStep("drag", [](const nlohmann::json& arg, StepContext& ctx) {
    if (!ctx.scratch.contains("fx")) {
      const DataReader r = ctx.Read();
      if (!r.Known(ctx.options, {})) return StepStatus::Failed;
      if (!arg.is_object()) {
        ctx.error = "drag needs {\"from\", \"to\" or \"by\", \"duration\"}";
        return StepStatus::Failed;
      }
      double duration = 0.3;
      if (!r.Known(arg, {"from", "to", "by", "duration"}) || !r.Require(arg, "from") ||
          !r.Double(arg, "duration", duration, 0, 60))
        return StepStatus::Failed;
      if (arg.contains("to") == arg.contains("by")) {
        r.Fail("to", "give \"to\" or \"by\", one of them");
        return StepStatus::Failed;
      }
      Vec2 from, to;
      if (!DragPoint(arg["from"], "from", &from, r)) return StepStatus::Failed;
      if (arg.contains("to")) {
        if (!DragPoint(arg["to"], "to", &to, r)) return StepStatus::Failed;
      } else {
        const nlohmann::json& by = arg["by"];
        if (!by.is_array() || by.size() != 2 || !by[0].is_number() || !by[1].is_number() ||
            !std::isfinite(by[0].get<double>()) || !std::isfinite(by[1].get<double>()))
          return r.Fail("by", "must be [dx, dy] in pixels"), StepStatus::Failed;
        const nlohmann::json end = {from.x + by[0].get<double>(), from.y + by[1].get<double>()};
        if (!DragPoint(end, "by", &to, r)) return StepStatus::Failed;
      }
      ctx.scratch = {{"fx", from.x}, {"fy", from.y}, {"tx", to.x}, {"ty", to.y}, {"d", duration}, {"up", -1}};
      InputFeed::PointerDown(from.x, from.y);
      return StepStatus::Running;
    }
    const float fx = ctx.scratch["fx"], fy = ctx.scratch["fy"], tx = ctx.scratch["tx"],
                ty = ctx.scratch["ty"];
    const double d = ctx.scratch["d"];
    if (ctx.scratch["up"].get<int>() >= 0) return StepStatus::Done;
    const double t = d > 0 ? std::min(1.0, ctx.elapsed / d) : 1.0;
    const float x = fx + (tx - fx) * float(t), y = fy + (ty - fy) * float(t);
    InputFeed::PointerMove(x, y);
    if (t >= 1.0) {
      InputFeed::PointerUp(tx, ty);
      ctx.scratch["up"] = ctx.frame;
    }
    return StepStatus::Running;
  });

  // {"press": "PlayButton"}: press on frame 0, release on frame 1, one frame for the click to act.
  // A button still animating in is waited for up to two seconds.
  Automation::RegisterStep("press", [](const nlohmann::json& arg, StepContext& ctx) {
    if (!ctx.Read().Known(ctx.options, {})) return StepStatus::Failed;
    if (!arg.is_string()) {
      ctx.error = "press needs a button name";
      return StepStatus::Failed;
    }
    std::string name = arg.get<std::string>();
    if (!ctx.scratch.contains("x")) {
      Button* b = FindPressable(name);
      if (!b) {
        if (ctx.elapsed < 2.0) return StepStatus::Running;
        ctx.error = "no button \"" + name + "\" can be pressed (buttons: " + ButtonList() + ")";
        return StepStatus::Failed;
      }
      auto* rt = b->gameObject().GetComponent<RectTransform>();
      Vec2 c = rt ? rt->screenCenter() : Vec2{};
      ctx.scratch["x"] = c.x;
      ctx.scratch["y"] = c.y;
      ctx.scratch["pressFrame"] = ctx.frame;
      InputFeed::PointerDown(c.x, c.y);
      return StepStatus::Running;
    }
    int since = ctx.frame - ctx.scratch["pressFrame"].get<int>();
    if (since == 1) InputFeed::PointerUp(ctx.scratch["x"].get<float>(), ctx.scratch["y"].get<float>());
    return since >= 2 ? StepStatus::Done : StepStatus::Running;
  });

  // {"screenshot": "out.png"}: one more frame is drawn, then saved.
  Automation::RegisterStep("screenshot", [](const nlohmann::json& arg, StepContext& ctx) {
    if (!ctx.Read().Known(ctx.options, {})) return StepStatus::Failed;
    if (!arg.is_string() || arg.get<std::string>().empty()) {
      ctx.error = "screenshot needs a file name";
      return StepStatus::Failed;
    }
    if (ctx.frame == 0) {
      // Headless runs draw only the frames that are looked at.
      if (World::Current())
        if (auto* r = World::Current()->GetSubsystem<Renderer>()) r->RequestFrame();
      return StepStatus::Running;
    }
    if (!ScreenCapture::SavePng(arg.get<std::string>(), &ctx.error)) return StepStatus::Failed;
    return StepStatus::Done;
  });

  Automation::RegisterState("ui", [](nlohmann::json& s) {
    EventSystem* es = EventSystem::current();
    if (!es) return;
    s["buttons"] = es->HittableButtons();
    // Where a driver outside the program (a browser test's touches) reaches things: the centres of
    // the buttons above, in screen pixels from the bottom left, and the main camera to aim at the ground.
    nlohmann::json centres = nlohmann::json::object();
    for (const std::string& name : s["buttons"].get<std::vector<std::string>>())
      if (Button* b = FindPressable(name))
        if (auto* rt = b->GetComponent<RectTransform>()) {
          const Vec2 c = rt->screenCenter();
          centres[name] = {c.x, c.y};
        }
    s["buttonCentres"] = centres;
    s["screen"] = {Screen::width(), Screen::height()};
    if (const Camera* cam = Camera::main()) {
      const Transform& t = cam->transform();
      const Quat q = t.rotation();
      s["camera"] = {{"position", {t.position().x, t.position().y, t.position().z}},
                     {"rotation", {q.x, q.y, q.z, q.w}},
                     {"fieldOfView", cam->fieldOfView()},
                     {"aspect", cam->aspect()},
                     {"orthographic", cam->orthographic()},
                     {"orthographicSize", cam->orthographicSize()},
                     {"pixels", {cam->pixelWidth(), cam->pixelHeight()}}};
    }
  });
}

}  // namespace zen
