// Layout rectangles of the UI: anchors in the parent's rectangle, a pivot, a size and a position
// relative to the anchors. The object's Transform carries the result (local position in the
// parent's units, plus its own local scale and z rotation), so UI objects have world positions
// in screen pixels (origin bottom-left, y up) once their canvas has been laid out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace zen {

/// An axis-aligned rectangle: position of its lower-left corner and size.
struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask2D;

namespace internal {
/// The UI components of a rectangle's object, in component order, as the canvas walk found them;
/// found again when the object's components change. Not for game code.
struct UiParts {
  uint32_t version = UINT32_MAX;
  std::vector<CanvasGroup*> groups;
  std::vector<RectMask2D*> masks;
  std::vector<Graphic*> graphics;
};
}  // namespace internal

class RectTransform : public Component {
 public:
  RectTransform() = default;
  /// Copies the layout; the clone's canvas link is set again when it is enabled.
  RectTransform(const RectTransform& o);

  /// Creates an active object named `name` under `parent` with a RectTransform (the common UI recipe).
  static RectTransform* Create(std::string name, Transform* parent);

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  /// Position of the pivot relative to the anchor reference point, in the parent's units.
  Vec2 anchoredPosition() const;
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetSizeDelta(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  /// Lower-left corner relative to the lower-left anchor; upper-right relative to the upper-right one.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  /// Sets the size along one axis (0 = x, 1 = y) so the rectangle is that large whatever its anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  /// The rectangle in this object's local units, relative to its pivot.
  UiRect rect() const;
  /// The same inside a known parent rectangle (a walk down the hierarchy has it at hand; rect()
  /// asks every ancestor again).
  UiRect RectIn(const UiRect& parentRect) const;
  /// Corners in screen pixels (origin bottom-left): lower-left, upper-left, upper-right, lower-right,
  /// as of the last layout (each frame, or ForceLayout).
  void GetWorldCorners(Vec3 out[4]) const;
  /// Centre of the rectangle in screen pixels (origin bottom-left): where a tap lands on it.
  /// Lays out first, so it is current even for objects created this frame.
  Vec2 screenCenter();
  /// Turns a screen point into this rectangle's local units (relative to its pivot);
  /// false when the rectangle is degenerate (zero scale).
  bool ScreenPointToLocalPoint(Vec2 screen, Vec2* local) const;
  /// Whether a screen point lies inside the rectangle (`r`: this rectangle when known).
  bool ContainsScreenPoint(Vec2 screen) const;
  bool ContainsScreenPoint(Vec2 screen, const UiRect& r) const;

  /// Lays out this rectangle and its ancestors now (normally done by the canvas each frame).
  void ForceLayout();
  /// Internal: lays out against the parent's rectangle (in the parent's local units).
  void LayoutIn(const UiRect& parentRect);
  /// Internal: the root canvas drives this rectangle's size and pose.
  void SetDrivenByCanvas(Canvas* c) { drivingCanvas_ = c; }
  Canvas* drivingCanvas() const { return drivingCanvas_; }
  /// Internal: what the canvas walk keeps of this object (a copy starts without it).
  internal::UiParts& uiParts() const { return uiParts_; }

 private:
  Vec2 AnchorReference(const UiRect& parentRect) const;
  UiRect ParentRect() const;
  void AdoptTransformMove(const UiRect& parentRect);
  void WritePosition(const UiRect& parentRect);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  Vec2 anchoredPosition_;
  Vec2 written_;  // local x, y last written to the Transform
  bool hasWritten_ = false;
  Canvas* drivingCanvas_ = nullptr;
  mutable internal::UiParts uiParts_;
};

}  // namespace zen
