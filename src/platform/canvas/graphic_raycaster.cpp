/*
 * Narrows the CanvasSystem's hit tests to the canvas on this component's own object. Each query
 * first needs that canvas, the subsystem and an active, enabled raycaster, and otherwise reports
 * no hits.
 */
#include "platform/canvas/graphic_raycaster.h"

#include "platform/canvas/canvas.h"
#include "platform/canvas/canvas_system.h"
#include "platform/canvas/graphic.h"
#include "platform/scene/game_object.h"

namespace zen {

void GraphicRaycaster::Raycast(Vec2 screen, std::vector<GameObject*>& results) const {
  // Cleared before the early return, so a disabled raycaster does not leave the previous results
  // behind.
  results.clear();
  Canvas* canvas = GetComponent<Canvas>();
  auto* cs = gameObject().world().GetSubsystem<CanvasSystem>();
  if (!canvas || !cs || !isActiveAndEnabled()) return;
  // Kept between calls to reuse its capacity, one buffer per thread.
  static thread_local std::vector<Graphic*> hits;
  cs->RaycastAll(screen, hits, canvas);
  for (Graphic* g : hits) results.push_back(&g->gameObject());
}

bool GraphicRaycaster::IsPointerOverUI(Vec2 screen) const {
  Canvas* canvas = GetComponent<Canvas>();
  auto* cs = gameObject().world().GetSubsystem<CanvasSystem>();
  if (!canvas || !cs || !isActiveAndEnabled()) return false;
  return cs->RaycastTop(screen, canvas) != nullptr;
}

void GraphicRaycaster::ArePointsOverUI(const std::vector<Vec2>& screen, std::vector<char>& over) const {
  Canvas* canvas = GetComponent<Canvas>();
  auto* cs = gameObject().world().GetSubsystem<CanvasSystem>();
  if (!canvas || !cs || !isActiveAndEnabled()) {
    // Still one entry per point, so callers can index over like screen.
    over.assign(screen.size(), 0);
    return;
  }
  cs->AnyHits(screen, over, canvas);
}

}  // namespace zen
