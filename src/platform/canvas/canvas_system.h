// The world subsystem of the UI: keeps the enabled root canvases, lays them out and builds one
// draw list per canvas after LateUpdate, hands them to the renderer (when the world has one),
// and answers hit tests.
#pragma once

#include <vector>

#include "platform/render/ui_draw_list.h"
#include "platform/scene/math.h"
#include "platform/scene/world.h"

namespace zen {

class Canvas;
class Graphic;

class CanvasSystem : public Subsystem {
 public:
  /// Lays out and draws after LateUpdate (order among AfterLateUpdate hooks).
  int order() const override { return 100; }
  void AfterLateUpdate() override;

  /// Builds the draw lists now (the frame does it in AfterLateUpdate); answers them, sorted by sortOrder.
  const std::vector<UiDrawList>& BuildDrawLists();
  /// The lists of the last build, lowest sortOrder first.
  const std::vector<UiDrawList>& drawLists() const { return lists_; }

  /// The topmost graphic hit at a screen point (origin bottom-left) across all canvases, or null.
  /// `only` limits the test to one canvas.
  Graphic* RaycastTop(Vec2 screen, const Canvas* only = nullptr);
  /// Every graphic hit at the point, topmost first.
  void RaycastAll(Vec2 screen, std::vector<Graphic*>& out, const Canvas* only = nullptr);
  /// For each point, whether RaycastAll would hit anything there: one walk for all of them.
  void AnyHits(const std::vector<Vec2>& screen, std::vector<char>& hit, const Canvas* only = nullptr);

  /// Enabled root canvases, drawing order (sortOrder, then enable order).
  const std::vector<Canvas*>& canvases();

  // Called by Canvas.
  void Register(Canvas* c);
  void Unregister(Canvas* c);

 private:
  void SortCanvases();
  std::vector<Canvas*> canvases_;
  std::vector<UiDrawList> lists_;
  std::vector<Graphic*> hits_;
};

}  // namespace zen
