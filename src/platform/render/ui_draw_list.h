// What the UI canvas hands to the renderer each frame: screen-space quads with a shape each,
// drawn in order on top of (overlay) or inside (camera mode) the 3D scene.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/texture.h"
#include "platform/scene/math.h"

namespace zen {

enum class UiShape : uint8_t {
  Rect,         // solid colour (or texture when set), hard edges
  RoundedRect,  // corner radius `radius` pixels, anti-aliased edge
  Circle,       // ellipse filling the quad, anti-aliased edge
  Glyph,        // texture is an R8 coverage atlas; colour multiplies coverage
};

enum class UiFill : uint8_t { None, Horizontal, Vertical, Radial360 };

struct UiQuad {
  /// Corners in window pixels, origin top-left, y down: top-left, top-right, bottom-right, bottom-left.
  Vec2 corners[4];
  Vec4 uv{0, 0, 1, 1};  // u0, v0 (top-left), u1, v1 (bottom-right)
  Color color;
  std::shared_ptr<Texture> texture;  // null: solid colour
  UiShape shape = UiShape::Rect;
  float radius = 0;  // RoundedRect corner radius, pixels
  /// Filled images: the visible share 0..1; Horizontal fills left to right (origin 0) or right to left (1);
  /// Vertical bottom to top (0) or top to bottom (1); Radial360 clockwise from the top (origin 0).
  UiFill fill = UiFill::None;
  float fillAmount = 1;
  int fillOrigin = 0;
  /// Scissor rectangle in window pixels (x, y, w, h); w < 0 means none.
  Vec4 clip{0, 0, -1, -1};
};

struct UiDrawList {
  std::vector<UiQuad> quads;
  /// Higher sort orders draw later (on top).
  int sortOrder = 0;
  void Clear() { quads.clear(); }
};

/// The UI lists of the current frame. The canvas submits its lists every frame (after its layout,
/// before the render subsystem runs); the renderer draws them over the 3D scene in ascending
/// sortOrder (submission order among equal ones) and clears the queue after drawing.
/// Coordinates are drawable pixels (Screen::width() x Screen::height()), origin top-left.
class UiDrawQueue {
 public:
  /// Copies `list` into the queue for this frame (storage is reused from frame to frame).
  static void Submit(const UiDrawList& list);
  /// The lists submitted so far, sorted by sortOrder (stable).
  static const std::vector<const UiDrawList*>& Sorted();
  static int listCount();
  /// Empties the queue (the renderer does this after drawing).
  static void Clear();
};

}  // namespace zen
