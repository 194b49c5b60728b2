/*
 * Turns an image into quads for the canvas's draw list. Populate picks the route by type: a single
 * shaped quad, up to nine slices, or a partly filled picture. AddShaped sets the texture and
 * outline for the single-quad cases, while slices and partial radial fills set up their quads
 * themselves. Rectangles stay in local units with y up, whereas texture v runs downwards, so
 * vertical coordinates are swapped along the way.
 */
#include "platform/canvas/image.h"

#include <algorithm>

namespace zen {

namespace {
// Canvas units per texture pixel of a sprite: 1 at 100 pixels per unit, like the reference.
constexpr float kReferencePixelsPerUnit = 100.f;
}  // namespace

UiRect Image::AspectFitted(const UiRect& r) const {
  Vec2 s = sprite.size();
  // Zero or negative sizes have no usable aspect and would divide by zero, so the rectangle is
  // kept.
  if (!preserveAspect || s.x <= 0 || s.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  float spriteAspect = s.x / s.y, rectAspect = r.width / r.height;
  UiRect o = r;
  if (spriteAspect > rectAspect) {
    // A 200x100 sprite in a 100x100 rectangle has aspect 2 against 1: the height becomes 50 and y
    // moves up by 25 to centre it.
    o.height = r.width / spriteAspect;
    o.y = r.y + (r.height - o.height) * 0.5f;
  } else {
    o.width = r.height * spriteAspect;
    o.x = r.x + (r.width - o.width) * 0.5f;
  }
  return o;
}

void Image::AddShaped(UiDrawList& out, const UiDrawContext& ctx, const UiRect& r, Vec4 uv, Color c) const {
  UiQuad& q = AddQuad(out, ctx, r, uv, c);
  q.texture = sprite.texture;
  switch (shape) {
    case ImageShape::Rect:
      q.shape = UiShape::Rect;
      break;
    case ImageShape::RoundedRect:
      q.shape = UiShape::RoundedRect;
      // Limited to half the shorter side, then converted to screen pixels: radius 30 on a 100x40
      // rectangle at pixelScale 2 gives 20 * 2 = 40.
      q.radius = std::min(radius, 0.5f * std::min(r.width, r.height)) * ctx.pixelScale;
      break;
    case ImageShape::Circle:
      q.shape = UiShape::Circle;
      break;
  }
}

void Image::Populate(UiDrawList& out, const UiRect& rect, const UiDrawContext& ctx) {
  Color c = DrawColor(ctx);
  if (c.a <= 0) return;
  switch (type) {
    case ImageType::Sliced:
      if (hasSprite() &&
          (sprite.border.x > 0 || sprite.border.y > 0 || sprite.border.z > 0 || sprite.border.w > 0)) {
        AddSliced(out, ctx, rect, c);
        return;
      }
      // Without a sprite or a border there is nothing to slice, so one quad covers the whole
      // rectangle.
      break;
    case ImageType::Filled:
      AddFilled(out, ctx, AspectFitted(rect), c);
      return;
    case ImageType::Simple:
      break;
  }
  AddShaped(out, ctx, type == ImageType::Simple ? AspectFitted(rect) : rect, sprite.uv, c);
}

void Image::AddSliced(UiDrawList& out, const UiDrawContext& ctx, const UiRect& r, Color c) const {
  const Texture& tex = *sprite.texture;
  // A sprite at 50 pixels per unit gets 2 canvas units per texture pixel; a value of zero or less
  // counts as 100.
  float unitsPerPixel = kReferencePixelsPerUnit / (sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100.f);
  // Border sizes in local units; shrunk together when the rectangle is smaller than both borders.
  float L = sprite.border.x * unitsPerPixel, B = sprite.border.y * unitsPerPixel;
  float R = sprite.border.z * unitsPerPixel, T = sprite.border.w * unitsPerPixel;
  if (L + R > r.width && L + R > 0) {
    // Borders of 30 and 30 in a width of 40 give k = 2/3, so both become 20 and no middle column
    // remains.
    float k = r.width / (L + R);
    L *= k;
    R *= k;
  }
  if (B + T > r.height && B + T > 0) {
    float k = r.height / (B + T);
    B *= k;
    T *= k;
  }
  float xs[4] = {r.xMin(), r.xMin() + L, r.xMax() - R, r.xMax()};
  float ys[4] = {r.yMin(), r.yMin() + B, r.yMax() - T, r.yMax()};  // bottom to top
  Vec4 uv = sprite.uv;
  float du = 1.f / float(tex.width()), dv = 1.f / float(tex.height());
  // Uses the border in texture pixels, not the shrunk L and R, so a squeezed border still shows
  // all of its picture.
  float us[4] = {uv.x, uv.x + sprite.border.x * du, uv.z - sprite.border.z * du, uv.z};
  // v runs top to bottom: the bottom row of slices maps to v1.
  float vs[4] = {uv.w, uv.w - sprite.border.y * dv, uv.y + sprite.border.w * dv, uv.y};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      UiRect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      // Drops the slices of a zero border or a vanished middle.
      if (cell.width <= 0 || cell.height <= 0) continue;
      // The cell's upper edge is ys[j + 1], so vs[j + 1] goes first as the top v.
      UiQuad& q = AddQuad(out, ctx, cell, {us[i], vs[j + 1], us[i + 1], vs[j]}, c);
      q.texture = sprite.texture;
    }
  }
}

void Image::AddFilled(UiDrawList& out, const UiDrawContext& ctx, const UiRect& r, Color c) const {
  float amount = Clamp01(fillAmount);
  if (amount <= 0) return;
  Vec4 uv = sprite.uv;
  UiRect part = r;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      part.width = r.width * amount;
      // Geometry and texture are cut by the same share, which reveals the picture instead of
      // squeezing it. At width 200 and amount 0.25 from the right, the part is 50 wide at offset
      // 150, and u 0..1 becomes 0.75..1.
      if (fillOrigin == FILL_ORIGIN_RIGHT) {
        part.x = r.xMax() - part.width;
        uv.x = uv.z - (uv.z - uv.x) * amount;
      } else {
        uv.z = uv.x + (uv.z - uv.x) * amount;
      }
      // The outline is applied to the visible part, so rounded corners are limited by its size and
      // a circle becomes an ellipse inside it.
      AddShaped(out, ctx, part, uv, c);
      return;
    case FillMethod::Vertical:
      part.height = r.height * amount;
      if (fillOrigin == FILL_ORIGIN_TOP) {
        part.y = r.yMax() - part.height;
        // v grows downwards: filling from the top keeps the top v and pulls the bottom one up, and
        // filling from the bottom does the reverse.
        uv.w = uv.y + (uv.w - uv.y) * amount;
      } else {
        uv.y = uv.w - (uv.w - uv.y) * amount;
      }
      AddShaped(out, ctx, part, uv, c);
      return;
    case FillMethod::Radial360: {
      // A full circle needs no radial cut, and the ordinary path also keeps rounded corners, which
      // a partial fill draws as a plain rectangle.
      if (amount >= 1) {
        AddShaped(out, ctx, r, uv, c);
        return;
      }
      UiQuad& q = AddQuad(out, ctx, r, uv, c);
      q.texture = sprite.texture;
      q.shape = shape == ImageShape::Circle ? UiShape::Circle : UiShape::Rect;
      // The quad keeps its full size and texture range; the share and origin travel with it.
      q.fill = UiFill::Radial360;
      q.fillAmount = amount;
      q.fillOrigin = fillOrigin;
      return;
    }
  }
}

}  // namespace zen
