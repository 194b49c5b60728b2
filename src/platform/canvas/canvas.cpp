/*
 * Scales and places the root of a UI hierarchy to cover the screen. Enabling decides whether this
 * canvas is a root; only a root takes control of its RectTransform, makes sure the input, event
 * and canvas subsystems exist, and registers for drawing. Disabling undoes the registration and
 * the control.
 */
#include "platform/canvas/canvas.h"

#include <cmath>

#include "platform/canvas/canvas_system.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input_system.h"
#include "platform/render/screen.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace zen {

namespace {
// Raised before use, so serials start at 1 and a later enable always gets a higher one.
uint64_t g_enableSerial = 0;
}  // namespace

Canvas* Canvas::Create(std::string name, Transform* parent) {
  GameObject* go = GameObject::Create(std::move(name), parent);
  // Added before the Canvas, whose OnEnable looks for it and gives up root status without it.
  go->AddComponent<RectTransform>();
  return go->AddComponent<Canvas>();
}

float Canvas::scaleFactor() const {
  // A zero or negative factor falls back to 1, since rootSize divides by the result.
  if (scaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  // Blend in log space so that matching halfway treats doubling and halving alike.
  float lw = std::log2(float(Screen::width()) / referenceResolution.x);
  float lh = std::log2(float(Screen::height()) / referenceResolution.y);
  // With the width doubled, the height halved and a match of 0.5, the logs 1 and -1 blend to 0 and
  // the scale is 1; averaging the ratios directly would give 1.25.
  return std::exp2(Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
}

Vec2 Canvas::rootSize() const {
  float s = scaleFactor();
  return {float(Screen::width()) / s, float(Screen::height()) / s};
}

// With the pivot in the middle, a rectangle of rootSize placed at the screen centre covers the
// screen exactly. For 1440 x 2560 and a 720 x 1280 reference, the scale is 2 and the centre (720,
// 1280). Each setter runs only on a difference, so an unchanged frame writes nothing.
void Canvas::ApplyRootLayout() {
  if (!root_) return;
  float s = scaleFactor();
  Transform& t = transform();
  Vec3 centre{float(Screen::width()) * 0.5f, float(Screen::height()) * 0.5f, 0};
  if (t.localScale() != Vec3(s, s, 1)) t.SetLocalScale({s, s, 1});
  if (t.position() != centre) t.SetPosition(centre);
  if (!(t.rotation() == Quat::Identity())) t.SetRotation(Quat::Identity());
  if (auto* rt = GetComponent<RectTransform>(); rt && rt->pivot() != Vec2(0.5f, 0.5f))
    rt->SetPivot({0.5f, 0.5f});
}

void Canvas::OnEnable() {
  root_ = true;
  // Any active, enabled canvas further up makes this one nested. The answer is kept in root_ until
  // the next enable or disable.
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (auto* c = p->gameObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root_ = false;
  serial_ = ++g_enableSerial;
  auto* rt = GetComponent<RectTransform>();
  if (!rt) {
    Log::Warningf("Canvas on '%s' has no RectTransform; it draws nothing", name().c_str());
    root_ = false;
    return;
  }
  if (!root_) return;
  rt->SetDrivenByCanvas(this);
  World& w = gameObject().world();
  w.GetOrAddSubsystem<InputSystem>();
  w.GetOrAddSubsystem<EventSystem>();
  w.GetOrAddSubsystem<CanvasSystem>().Register(this);
  // Laid out at once, so the root is already in place before the first per-frame layout.
  ApplyRootLayout();
}

void Canvas::OnDisable() {
  // Releases the RectTransform only if this canvas is the one driving it.
  if (auto* rt = GetComponent<RectTransform>(); rt && rt->drivingCanvas() == this)
    rt->SetDrivenByCanvas(nullptr);
  if (root_)
    if (auto* cs = gameObject().world().GetSubsystem<CanvasSystem>()) cs->Unregister(this);
  // Cleared last, because the unregistering above depends on it.
  root_ = false;
}

}  // namespace zen
