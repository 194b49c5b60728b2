/*
 * Gives graphics their final colour and turns a local rectangle into a quad in window pixels,
 * carrying the context's clip.
 */
#include "platform/canvas/graphic.h"

namespace zen {

Color Graphic::DrawColor(const UiDrawContext& ctx) const {
  return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * ctx.alpha};
}

UiQuad& Graphic::AddQuad(UiDrawList& out, const UiDrawContext& ctx, const UiRect& r, Vec4 uv, Color c) {
  UiQuad& q = out.quads.emplace_back();
  auto toWindow = [&](float x, float y) {
    Vec3 s = ctx.localToScreen.MultiplyPoint3x4({x, y, 0});
    return Vec2{s.x, ctx.screenHeight - s.y};
  };
  // Order is top-left, top-right, bottom-right, bottom-left in local space. The flip turns screen
  // y 500 into window y 100 at height 600.
  q.corners[0] = toWindow(r.xMin(), r.yMax());
  q.corners[1] = toWindow(r.xMax(), r.yMax());
  q.corners[2] = toWindow(r.xMax(), r.yMin());
  q.corners[3] = toWindow(r.xMin(), r.yMin());
  q.uv = uv;
  q.color = c;
  q.clip = ctx.clip;
  return q;
}

}  // namespace zen
