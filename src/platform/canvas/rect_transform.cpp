/*
 * Works out a UI rectangle from its parent's rectangle, its anchors, pivot and size delta, and
 * writes the pivot's place into the object's Transform. The size is not stored: rect() asks
 * upwards until it meets a canvas-driven rectangle or a parent without a RectTransform. Position
 * travels both ways, since the setters and LayoutIn first adopt a move made directly on the
 * Transform, then write their own result; written_ holds the last value written and is how such a
 * move is noticed. A canvas-driven rectangle takes its size from the canvas and leaves its
 * position alone. The screen conversions read the Transform's matrix, so they are as current as
 * the last layout.
 */
#include "platform/canvas/rect_transform.h"

#include "platform/canvas/canvas.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace zen {

// Asks anchoredPosition() instead of copying the field, so a direct Transform move that the source
// has not yet adopted is carried over.
RectTransform::RectTransform(const RectTransform& o)
    : Component(o),
      anchorMin_(o.anchorMin_),
      anchorMax_(o.anchorMax_),
      pivot_(o.pivot_),
      sizeDelta_(o.sizeDelta_),
      anchoredPosition_(o.anchoredPosition()),
      written_(o.written_),
      hasWritten_(o.hasWritten_) {}

RectTransform* RectTransform::Create(std::string name, Transform* parent) {
  GameObject* go = GameObject::Create(std::move(name), parent);
  return go->AddComponent<RectTransform>();
}

UiRect RectTransform::ParentRect() const {
  Transform* p = transform().parent();
  if (!p) return {};
  if (auto* prt = p->gameObject().GetComponent<RectTransform>()) return prt->rect();
  return {};
}

// Blends the two anchors by the pivot. With a parent from x = -200 and 400 wide, anchors 0 and 1
// and pivot 0.25, the reference is -200 + 400 * 0.25 = -100.
Vec2 RectTransform::AnchorReference(const UiRect& pr) const {
  Vec2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
         anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

UiRect RectTransform::rect() const { return RectIn(drivingCanvas_ ? UiRect{} : ParentRect()); }

// With equal anchors the size is just sizeDelta_; spread anchors add their share of the parent. A
// parent 400 wide, anchors 0.25 and 0.75 and a delta of 20 give 220, and pivot 0.5 puts x at -110.
UiRect RectTransform::RectIn(const UiRect& pr) const {
  Vec2 size;
  if (drivingCanvas_)
    size = drivingCanvas_->rootSize();
  else
    size = {pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// Answers what AdoptTransformMove would store, without storing it.
Vec2 RectTransform::anchoredPosition() const {
  Vec3 lp = transform().localPosition();
  if (!drivingCanvas_ && hasWritten_ && (lp.x != written_.x || lp.y != written_.y)) {
    Vec2 ref = AnchorReference(ParentRect());
    return {lp.x - ref.x, lp.y - ref.y};
  }
  return anchoredPosition_;
}

// Game code may move the Transform directly (tweens, layout code); the anchored position follows.
void RectTransform::AdoptTransformMove(const UiRect& pr) {
  Vec3 lp = transform().localPosition();
  // Until the first write there is nothing to compare with, so the stored anchored position wins
  // over whatever the Transform holds.
  if (hasWritten_ && (lp.x != written_.x || lp.y != written_.y)) {
    Vec2 ref = AnchorReference(pr);
    anchoredPosition_ = {lp.x - ref.x, lp.y - ref.y};
  }
}

void RectTransform::WritePosition(const UiRect& pr) {
  if (drivingCanvas_) return;
  Vec2 p = AnchorReference(pr) + anchoredPosition_;
  Vec3 lp = transform().localPosition();
  if (lp.x != p.x || lp.y != p.y) transform().SetLocalPosition({p.x, p.y, lp.z});
  written_ = p;
  hasWritten_ = true;
}

void RectTransform::LayoutIn(const UiRect& parentRect) {
  if (drivingCanvas_) return;
  AdoptTransformMove(parentRect);
  WritePosition(parentRect);
}

// Runs from the topmost connected rectangle down, because world positions build on the ancestors.
// A parent without a RectTransform ends the climb.
void RectTransform::ForceLayout() {
  if (Transform* p = transform().parent())
    if (auto* prt = p->gameObject().GetComponent<RectTransform>()) prt->ForceLayout();
  if (drivingCanvas_)
    drivingCanvas_->ApplyRootLayout();
  else
    LayoutIn(ParentRect());
}

// The adoption must come before the change: it measures from the old anchors and pivot, and with
// new ones it would store a wrong offset. The argument may use `pr`, and being variadic it may
// contain commas.
#define ZEN_RT_SETTER(...)  \
  UiRect pr = ParentRect(); \
  AdoptTransformMove(pr);   \
  __VA_ARGS__;              \
  WritePosition(pr)

void RectTransform::SetAnchorMin(Vec2 v) { ZEN_RT_SETTER(anchorMin_ = v); }
void RectTransform::SetAnchorMax(Vec2 v) { ZEN_RT_SETTER(anchorMax_ = v); }
void RectTransform::SetAnchors(Vec2 min, Vec2 max) { ZEN_RT_SETTER(anchorMin_ = min; anchorMax_ = max); }
void RectTransform::SetPivot(Vec2 v) { ZEN_RT_SETTER(pivot_ = v); }
void RectTransform::SetSizeDelta(Vec2 v) { ZEN_RT_SETTER(sizeDelta_ = v); }
void RectTransform::SetAnchoredPosition(Vec2 v) { ZEN_RT_SETTER(anchoredPosition_ = v); }

Vec2 RectTransform::offsetMin() const {
  Vec2 a = anchoredPosition();
  return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}

Vec2 RectTransform::offsetMax() const {
  Vec2 a = anchoredPosition();
  return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Moves one corner and keeps the other. With size 100, pivot 0.5 and position 0, setting -70 gives
// off = -20, size 120 and position -10, so the edges are -70 and still 50.
void RectTransform::SetOffsetMin(Vec2 v) {
  ZEN_RT_SETTER({
    Vec2 off{v.x - (anchoredPosition_.x - sizeDelta_.x * pivot_.x),
             v.y - (anchoredPosition_.y - sizeDelta_.y * pivot_.y)};
    sizeDelta_ -= off;
    anchoredPosition_ += Vec2{off.x * (1 - pivot_.x), off.y * (1 - pivot_.y)};
  });
}

void RectTransform::SetOffsetMax(Vec2 v) {
  ZEN_RT_SETTER({
    Vec2 off{v.x - (anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x)),
             v.y - (anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y))};
    sizeDelta_ += off;
    anchoredPosition_ += Vec2{off.x * pivot_.x, off.y * pivot_.y};
  });
}

// Solves the size formula of RectIn for the delta: 300 wanted in a parent of 400 with a span of
// 0.5 gives 100. The pivot stays put, so the rectangle grows around it.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  ZEN_RT_SETTER({
    float parentSize = axis == 0 ? pr.width : pr.height;
    float span = axis == 0 ? anchorMax_.x - anchorMin_.x : anchorMax_.y - anchorMin_.y;
    (axis == 0 ? sizeDelta_.x : sizeDelta_.y) = size - parentSize * span;
  });
}

#undef ZEN_RT_SETTER

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  UiRect r = rect();
  const Mat4& m = transform().localToWorldMatrix();
  out[0] = m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0});
  out[1] = m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0});
  out[2] = m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
  out[3] = m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0});
}

Vec2 RectTransform::screenCenter() {
  ForceLayout();
  UiRect r = rect();
  Vec2 c = r.center();
  Vec3 w = transform().localToWorldMatrix().MultiplyPoint3x4({c.x, c.y, 0});
  return {w.x, w.y};
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screen, Vec2* local) const {
  const Mat4& m = transform().localToWorldMatrix();
  // The UI lies in the z = 0 plane: solve the 2x2 system of the x and y axes.
  float a = m.m[0][0], b = m.m[1][0], c = m.m[0][1], d = m.m[1][1];
  // Inverts scale and rotation after taking off the translation. At scale 2 and origin (100, 50),
  // the screen point (120, 60) becomes (10, 5). On failure `local` is left untouched.
  float det = a * d - b * c;
  if (std::abs(det) < 1e-12f) return false;
  float px = screen.x - m.m[3][0], py = screen.y - m.m[3][1];
  if (local) *local = {(d * px - b * py) / det, (-c * px + a * py) / det};
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 p;
  return ScreenPointToLocalPoint(screen, &p) && rect().Contains(p);
}

bool RectTransform::ContainsScreenPoint(Vec2 screen, const UiRect& r) const {
  Vec2 p;
  return ScreenPointToLocalPoint(screen, &p) && r.Contains(p);
}

}  // namespace zen
