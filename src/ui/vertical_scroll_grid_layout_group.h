// VerticalScrollGridLayoutGroup: a vertical scroll view over a grid of items. It lays its
// container's children out in rows of `columns` cells from the top, sizes the container to hold
// them, and can scroll a given item's row to the top of the view.
#pragma once

#include "platform/canvas/rect_transform.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

class VerticalScrollGridLayoutGroup : public zen::Behaviour {
 public:
  /// The grid container (the scroll view's content; pivot at its top centre).
  zen::Ref<zen::RectTransform> scrollPanel;
  zen::Ref<zen::GameObject> putItemsUnderThisObject;
  int columns = 3;
  zen::Vec2 cellSize{160, 160};
  zen::Vec2 cellSpacing{20, 20};

  void Start() override { Layout(); }
  /// Keeps the rows within the view: a drag never scrolls past the first or the last row.
  void LateUpdate() override;
  /// Places the active children in rows from the top, centred, and fits the container's height.
  void Layout();
  /// The container's local position := (its x, -item's local y, 0): the item's row at the top.
  void MoveTo(zen::GameObject* item);
};
