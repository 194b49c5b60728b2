// A picture or a solid shape on the canvas: a sprite (optionally nine-sliced) or a colour,
// rectangular, rounded or round, optionally filled partway (progress bars, radial timers).
#pragma once

#include "platform/canvas/graphic.h"
#include "platform/render/texture.h"

namespace zen {

enum class ImageType : uint8_t {
  Simple,  // the sprite stretched over the rectangle
  Sliced,  // nine-slice: the sprite's borders keep their size, the middle stretches
  Filled,  // only `fillAmount` of the picture shows
};

enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

/// Horizontal: Left = 0, Right = 1. Vertical: Bottom = 0, Top = 1. Radial360: Top = 0 (clockwise).
enum FillOrigin : int {
  FILL_ORIGIN_LEFT = 0,
  FILL_ORIGIN_RIGHT = 1,
  FILL_ORIGIN_BOTTOM = 0,
  FILL_ORIGIN_TOP = 1
};

enum class ImageShape : uint8_t {
  Rect,
  RoundedRect,  // corners of `radius` canvas units, crisp at any scale
  Circle,       // an ellipse filling the rectangle
};

class Image : public Graphic {
 public:
  /// No texture: a solid colour.
  Sprite sprite;
  ImageType type = ImageType::Simple;
  ImageShape shape = ImageShape::Rect;
  /// Corner radius of RoundedRect, canvas units.
  float radius = 0;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// Share shown by Filled images, 0..1.
  float fillAmount = 1;
  int fillOrigin = 0;
  /// Fits the sprite inside the rectangle without stretching it (Simple and Filled).
  bool preserveAspect = false;

  bool hasSprite() const { return sprite.texture != nullptr; }
  void Populate(UiDrawList& out, const UiRect& r, const UiDrawContext& ctx) override;

 private:
  void AddShaped(UiDrawList& out, const UiDrawContext& ctx, const UiRect& r, Vec4 uv, Color c) const;
  void AddSliced(UiDrawList& out, const UiDrawContext& ctx, const UiRect& r, Color c) const;
  void AddFilled(UiDrawList& out, const UiDrawContext& ctx, const UiRect& r, Color c) const;
  UiRect AspectFitted(const UiRect& r) const;
};

}  // namespace zen
