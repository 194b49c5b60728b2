// The hit test of one canvas, placed on the canvas's object: which UI elements of this canvas
// lie under a screen point. The event system hits every canvas unless its raycaster is disabled.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace zen {

class GameObject;

class GraphicRaycaster : public Behaviour {
 public:
  /// Objects of the raycast targets of this canvas under `screen` (origin bottom-left), topmost first.
  void Raycast(Vec2 screen, std::vector<GameObject*>& results) const;
  /// Whether any raycast target of this canvas lies under `screen`.
  bool IsPointerOverUI(Vec2 screen) const;
  /// IsPointerOverUI at each point, in one walk of the canvas.
  void ArePointsOverUI(const std::vector<Vec2>& screen, std::vector<char>& over) const;
};

}  // namespace zen
