/*
 * Arranges the active children of a scroll container in a grid, fits the container's height to the
 * rows, and holds its scroll offset in range. Layout runs from Start; LateUpdate only clamps the
 * offset, so a change to the children needs another Layout call. MoveTo reads an item's position
 * as Layout left it.
 */
#include "ui/vertical_scroll_grid_layout_group.h"

#include <algorithm>

#include "platform/scene/transform.h"

void VerticalScrollGridLayoutGroup::Layout() {
  if (!scrollPanel || columns <= 0) return;
  // Counts active children only, so a hidden child leaves no gap.
  int n = 0;
  const float w = float(columns) * cellSize.x + float(columns - 1) * cellSpacing.x;
  for (zen::Transform* c : scrollPanel->transform().children()) {
    if (!c->gameObject().activeSelf()) continue;
    const int row = n / columns, col = n % columns;
    auto* rt = c->gameObject().GetComponent<zen::RectTransform>();
    // Cells hang from the container's top edge, in its local units (pivot at the top).
    zen::Vec2 p{-w * 0.5f + cellSize.x * 0.5f + float(col) * (cellSize.x + cellSpacing.x),
                -cellSize.y * 0.5f - float(row) * (cellSize.y + cellSpacing.y)};
    if (rt) {
      rt->SetAnchors({0.5f, 1}, {0.5f, 1});
      rt->SetSizeDelta(cellSize);
      rt->SetAnchoredPosition(p);
    } else {
      c->SetLocalPosition({p.x, p.y, 0});
    }
    ++n;
  }
  // Rounds up, so a part-filled row gets full height: 7 items in 3 columns make 3 rows, 520 units
  // with the default sizes.
  const int rows = (n + columns - 1) / columns;
  const float h = rows > 0 ? float(rows) * cellSize.y + float(rows - 1) * cellSpacing.y : 0;
  scrollPanel->SetSizeWithCurrentAnchors(1, h);
}

void VerticalScrollGridLayoutGroup::MoveTo(zen::GameObject* item) {
  if (!item || !scrollPanel) return;
  zen::Vec3 p = scrollPanel->transform().localPosition();
  scrollPanel->transform().SetLocalPosition({p.x, -item->transform().localPosition().y, 0});
}

void VerticalScrollGridLayoutGroup::LateUpdate() {
  auto* view = GetComponent<zen::RectTransform>();
  if (!scrollPanel || !view) return;
  // Never negative, so content shorter than the view stays at offset 0.
  const float spare = std::max(0.f, scrollPanel->rect().height - view->rect().height);
  zen::Vec2 p = scrollPanel->anchoredPosition();
  const float y = std::clamp(p.y, 0.f, spare);
  if (y != p.y) scrollPanel->SetAnchoredPosition({p.x, y});
}
