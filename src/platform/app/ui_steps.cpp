// Automation steps that act through the screen: pressing a button by its object name through the
// real pointer path and UI hit test, and saving the last rendered frame.
#include "platform/app/ui_steps.h"

#include "platform/app/automation.h"
#include "platform/canvas/button.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input_feed.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_capture.h"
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

}  // namespace

void RegisterUiSteps() {
  // {"press": "PlayButton"}: press on frame 0, release on frame 1, one frame for the click to act.
  // A button still animating in is waited for up to two seconds.
  Automation::RegisterStep("press", [](const nlohmann::json& arg, StepContext& ctx) {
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
    if (EventSystem* es = EventSystem::current()) s["buttons"] = es->HittableButtons();
  });
}

}  // namespace zen
