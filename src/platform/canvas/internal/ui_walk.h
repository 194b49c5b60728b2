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
/// The UI components of `go` with its rectangle (null: not part of the UI). The casts are made once
/// for each set of components the object has had: a canvas is walked every frame.
inline RectTransform* UiPartsOf(GameObject& go) {
  RectTransform* rt = nullptr;
  for (auto& c : go.components())
    if ((rt = dynamic_cast<RectTransform*>(c.get()))) break;
  if (!rt) return nullptr;
  UiParts& parts = rt->uiParts();
  if (parts.version == go.componentsVersion()) return rt;
  parts.version = go.componentsVersion();
  parts.groups.clear();
  parts.masks.clear();
  parts.graphics.clear();
  for (auto& c : go.components()) {
    Component* comp = c.get();
    if (comp == rt) continue;
    if (auto* g = dynamic_cast<CanvasGroup*>(comp)) parts.groups.push_back(g);
    if (auto* m = dynamic_cast<RectMask2D*>(comp)) parts.masks.push_back(m);
    if (auto* g = dynamic_cast<Graphic*>(comp)) parts.graphics.push_back(g);
  }
  return rt;
}

/// Visits `go` and its active descendants; `visit(Graphic&, RectTransform&, const UiRect&, const
/// UiNodeState&)`.
template <class F>
void WalkUi(GameObject& go, const UiRect& parentRect, UiNodeState st, F& visit) {
  if (!go.activeInHierarchy()) return;
  RectTransform* rt = UiPartsOf(go);
  if (!rt) return;  // not part of the UI: neither it nor its children are drawn
  const UiParts& parts = rt->uiParts();
  for (CanvasGroup* g : parts.groups)
    if (g->enabled()) {
      st.alpha *= g->alpha;
      st.interactable = st.interactable && g->interactable;
      st.blocksRaycasts = st.blocksRaycasts && g->blocksRaycasts;
    }
  rt->LayoutIn(parentRect);
  const UiRect r = rt->RectIn(parentRect);
  for (RectMask2D* m : parts.masks)
    if (m->enabled()) {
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
  for (Graphic* g : parts.graphics)
    if (g->enabled()) visit(*g, *rt, r, st);
  for (Transform* ch : go.transform().children()) WalkUi(ch->gameObject(), r, st, visit);
}

/// Walks a root canvas: sizes the root, then its hierarchy.
template <class F>
void WalkCanvas(Canvas& canvas, F& visit) {
  canvas.ApplyRootLayout();
  WalkUi(canvas.gameObject(), UiRect{}, UiNodeState{}, visit);
}

}  // namespace zen::internal
