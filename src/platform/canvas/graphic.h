// The base of everything the canvas draws and hits (images, labels): a colour, whether pointer
// events hit it, and the quads it adds to its canvas's draw list.
#pragma once

#include "platform/canvas/rect_transform.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace zen {

/// What a graphic needs to turn its rectangle into screen quads.
struct UiDrawContext {
  /// Local units of the graphic to screen pixels (origin bottom-left).
  Mat4 localToScreen;
  /// Screen height, to flip into the draw list's top-left window coordinates.
  float screenHeight = 0;
  /// Product of the CanvasGroup alphas above.
  float alpha = 1;
  /// Scissor in window pixels (x, y, w, h; w < 0: none).
  Vec4 clip{0, 0, -1, -1};
  /// Screen pixels per local unit (for pixel-sized details such as corner radii).
  float pixelScale = 1;
};

class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  /// Whether pointer events stop at this graphic.
  bool raycastTarget = true;
  /// Multiplies `color` while drawing; set by buttons for their pressed and highlighted looks.
  Color tint = Color::White();

  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  /// Appends this graphic's quads (rectangle `r` in local units) to `out`.
  virtual void Populate(UiDrawList& out, const UiRect& r, const UiDrawContext& ctx) = 0;

 protected:
  /// The colour to draw with: color × tint × group alpha.
  Color DrawColor(const UiDrawContext& ctx) const;
  /// Appends one quad covering the local rectangle `r` with texture coordinates `uv` (u0, v0 top, u1, v1).
  static UiQuad& AddQuad(UiDrawList& out, const UiDrawContext& ctx, const UiRect& r, Vec4 uv, Color c);
};

}  // namespace zen
