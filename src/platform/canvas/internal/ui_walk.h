// The one walk over a canvas's hierarchy shared by drawing and hit testing: lays out each
// rectangle against its parent and hands out the graphics in drawing order with the state of
// the canvas groups and masks above them. Not for game code.
#pragma once

#include <algorithm>

#include "platform/canvas/canvas.h"
#include "platform/canvas/canvas_group.h"
#include "platform/canvas/graphic.h"
#include "platform/canvas/rect_mask.h"
#include "platform/canvas/rect_transform.h"
#include "platform/scene/game_object.h"

namespace zen::internal {

struct UiNodeState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  /// Clip in screen pixels, origin bottom-left (x0, y0, x1, y1); x1 < x0 means none.
  Vec4 clip{0, 0, -1, -1};
};

inline Vec4 IntersectClip(Vec4 a, Vec4 b) {
  if (a.z < a.x) return b;
  if (b.z < b.x) return a;
  Vec4 r{std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
  if (r.z < r.x) r.z = r.x;  // empty, but still a clip
  if (r.w < r.y) r.w = r.y;
  return r;
}

inline bool InClip(Vec4 clip, Vec2 p) {
  return clip.z < clip.x || (p.x >= clip.x && p.x <= clip.z && p.y >= clip.y && p.y <= clip.w);
}

/// Visits `go` and its active descendants; `visit(Graphic&, RectTransform&, const UiRect&, const
/// UiNodeState&)`.
template <class F>
void WalkUi(GameObject& go, const UiRect& parentRect, UiNodeState st, F& visit) {
  if (!go.activeInHierarchy()) return;
  RectTransform* rt = nullptr;
  for (auto& c : go.components()) {
    Component* comp = c.get();
    if (auto* r = dynamic_cast<RectTransform*>(comp))
      rt = r;
    else if (auto* g = dynamic_cast<CanvasGroup*>(comp); g && g->enabled()) {
      st.alpha *= g->alpha;
      st.interactable = st.interactable && g->interactable;
      st.blocksRaycasts = st.blocksRaycasts && g->blocksRaycasts;
    }
  }
  if (!rt) return;  // not part of the UI: neither it nor its children are drawn
  rt->LayoutIn(parentRect);
  UiRect r = rt->rect();
  for (auto& c : go.components()) {
    if (auto* m = dynamic_cast<RectMask2D*>(c.get()); m && m->enabled()) {
      Vec3 corners[4];
      rt->GetWorldCorners(corners);
      Vec4 box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
      for (auto& p : corners) {
        box.x = std::min(box.x, p.x);
        box.y = std::min(box.y, p.y);
        box.z = std::max(box.z, p.x);
        box.w = std::max(box.w, p.y);
      }
      st.clip = IntersectClip(st.clip, box);
    }
  }
  for (auto& c : go.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) visit(*g, *rt, r, st);
  for (Transform* ch : go.transform().children()) WalkUi(ch->gameObject(), r, st, visit);
}

/// Walks a root canvas: sizes the root, then its hierarchy.
template <class F>
void WalkCanvas(Canvas& canvas, F& visit) {
  canvas.ApplyRootLayout();
  WalkUi(canvas.gameObject(), UiRect{}, UiNodeState{}, visit);
}

}  // namespace zen::internal
