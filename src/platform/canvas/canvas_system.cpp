#include "platform/canvas/canvas_system.h"

#include <algorithm>

#include "platform/canvas/canvas.h"
#include "platform/canvas/graphic.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/canvas/internal/ui_walk.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"

namespace zen {

void CanvasSystem::Register(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void CanvasSystem::Unregister(Canvas* c) { std::erase(canvases_, c); }

void CanvasSystem::SortCanvases() {
  // Insertion sort: few canvases, nearly always sorted already, and no temporary buffer.
  auto before = [](const Canvas* a, const Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->enableSerial() < b->enableSerial();
  };
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && before(canvases_[j], canvases_[j - 1]); --j)
      std::swap(canvases_[j], canvases_[j - 1]);
}

const std::vector<Canvas*>& CanvasSystem::canvases() {
  SortCanvases();  // sortOrder is a plain field: game code may change it at any time
  return canvases_;
}

const std::vector<UiDrawList>& CanvasSystem::BuildDrawLists() {
  const auto& cs = canvases();
  if (lists_.size() < cs.size()) lists_.resize(cs.size());
  float screenH = float(Screen::height());
  size_t used = 0;
  for (Canvas* canvas : cs) {
    UiDrawList& list = lists_[used++];
    list.Clear();
    list.sortOrder = canvas->sortOrder;
    auto visit = [&](Graphic& g, RectTransform& rt, const UiRect& r, const internal::UiNodeState& st) {
      if (st.alpha <= 0) return;
      UiDrawContext ctx;
      ctx.localToScreen = rt.transform().localToWorldMatrix();
      ctx.screenHeight = screenH;
      ctx.alpha = st.alpha;
      if (st.clip.z >= st.clip.x)
        ctx.clip = {st.clip.x, screenH - st.clip.w, st.clip.z - st.clip.x, st.clip.w - st.clip.y};
      const Mat4& m = ctx.localToScreen;
      ctx.pixelScale = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1]);
      g.Populate(list, r, ctx);
    };
    internal::WalkCanvas(*canvas, visit);
  }
  // Lists beyond the canvases in use stay allocated but empty, so a canvas coming back costs nothing.
  for (size_t i = used; i < lists_.size(); ++i) lists_[i].Clear();
  return lists_;
}

void CanvasSystem::AfterLateUpdate() {
  World* w = World::Current();
  Renderer* renderer = w ? w->GetSubsystem<Renderer>() : nullptr;
  // A frame the renderer will not draw (a headless run between the frames looked at, the level
  // bot) needs no quads: the layout that hit tests read is walked anew by each test.
  if (renderer && !renderer->willDrawFrame()) return;
  BuildDrawLists();
  // Only a renderer drains the queue; without one (logic-only worlds) the lists stay here.
  if (!renderer) return;
  for (size_t i = 0; i < canvases_.size() && i < lists_.size(); ++i) UiDrawQueue::Submit(lists_[i]);
}

void CanvasSystem::RaycastAll(Vec2 screen, std::vector<Graphic*>& out, const Canvas* only) {
  out.clear();
  const auto& cs = canvases();
  // Topmost canvas first; inside a canvas, later in drawing order is on top.
  for (size_t i = cs.size(); i-- > 0;) {
    Canvas* canvas = cs[i];
    if (only && canvas != only) continue;
    if (!only)
      if (auto* gr = canvas->GetComponent<GraphicRaycaster>(); gr && !gr->enabled()) continue;
    size_t first = out.size();
    auto visit = [&](Graphic& g, RectTransform& rt, const UiRect& r, const internal::UiNodeState& st) {
      if (!g.raycastTarget || !st.blocksRaycasts) return;
      if (!internal::InClip(st.clip, screen) || !rt.ContainsScreenPoint(screen, r)) return;
      out.push_back(&g);
    };
    internal::WalkCanvas(*canvas, visit);
    std::reverse(out.begin() + long(first), out.end());
  }
}

void CanvasSystem::AnyHits(const std::vector<Vec2>& screen, std::vector<char>& hit, const Canvas* only) {
  hit.assign(screen.size(), 0);
  const auto& cs = canvases();
  for (size_t i = cs.size(); i-- > 0;) {
    Canvas* canvas = cs[i];
    if (only && canvas != only) continue;
    if (!only)
      if (auto* gr = canvas->GetComponent<GraphicRaycaster>(); gr && !gr->enabled()) continue;
    // The same visits and tests as RaycastAll's, each graphic tried at every point not hit yet.
    auto visit = [&](Graphic& g, RectTransform& rt, const UiRect& r, const internal::UiNodeState& st) {
      if (!g.raycastTarget || !st.blocksRaycasts) return;
      for (size_t k = 0; k < screen.size(); ++k)
        if (!hit[k] && internal::InClip(st.clip, screen[k]) && rt.ContainsScreenPoint(screen[k], r))
          hit[k] = 1;
    };
    internal::WalkCanvas(*canvas, visit);
  }
}

Graphic* CanvasSystem::RaycastTop(Vec2 screen, const Canvas* only) {
  RaycastAll(screen, hits_, only);
  return hits_.empty() ? nullptr : hits_.front();
}

}  // namespace zen
