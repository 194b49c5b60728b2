// Layout helpers shared by the builders of the game's screens: a sized and placed rectangle, one
// stretched over its parent, rounded boxes and discs, labels and screen canvases.
#pragma once

#include <string>

#include "platform/canvas/canvas.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/canvas/image.h"
#include "platform/canvas/rect_transform.h"
#include "platform/canvas/text.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace UiLayout {

/// The colours the screens share.
namespace Colors {
inline constexpr zen::Color kInk = zen::Color::Hex(0x2b2d42);
inline constexpr zen::Color kPaper = zen::Color::Hex(0xfdf6ec);
inline constexpr zen::Color kYes = zen::Color::Hex(0x5bb878);
inline constexpr zen::Color kNo = zen::Color::Hex(0xe15554);
inline constexpr zen::Color kBlue = zen::Color::Hex(0x3d8bff);
inline constexpr zen::Color kGold = zen::Color::Hex(0xffc83d);
inline constexpr zen::Color kWhite = zen::Color::Hex(0xffffff);
}  // namespace Colors

/// A rectangle of `size` at `pos` from the `anchor` point of its parent.
inline zen::RectTransform* Rect(const char* name, zen::Transform* parent, zen::Vec2 size, zen::Vec2 pos,
                                zen::Vec2 anchor = {0.5f, 0.5f}) {
  zen::RectTransform* rt = zen::RectTransform::Create(name, parent);
  rt->SetAnchors(anchor, anchor);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return rt;
}

/// Makes `rt` cover its parent exactly.
inline zen::RectTransform* Stretch(zen::RectTransform* rt) {
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
  return rt;
}

/// A box of `color`, rounded by `radius` (square corners at 0). It takes no touches: the
/// buttons and panels that must, say so themselves.
inline zen::Image* Box(const char* name, zen::Transform* parent, zen::Vec2 size, zen::Vec2 pos,
                       zen::Color color, float radius, zen::Vec2 anchor = {0.5f, 0.5f}) {
  zen::Image* img = Rect(name, parent, size, pos, anchor)->gameObject().AddComponent<zen::Image>();
  img->color = color;
  img->shape = radius > 0 ? zen::ImageShape::RoundedRect : zen::ImageShape::Rect;
  img->radius = radius;
  img->raycastTarget = false;
  return img;
}

/// A disc of diameter `size`.
inline zen::Image* Disc(const char* name, zen::Transform* parent, float size, zen::Vec2 pos,
                        zen::Color color) {
  zen::Image* img = Box(name, parent, {size, size}, pos, color, 0);
  img->shape = zen::ImageShape::Circle;
  return img;
}

/// A bold one-line label that takes no touches.
inline zen::Text* Label(const char* name, zen::Transform* parent, zen::Vec2 size, zen::Vec2 pos,
                        const std::string& text, int fontSize, zen::Color color,
                        zen::TextAnchor align = zen::TextAnchor::MiddleCenter) {
  zen::Text* t = Rect(name, parent, size, pos)->gameObject().AddComponent<zen::Text>();
  t->SetText(text);
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = align;
  t->fontStyle = zen::FontStyle::Bold;
  t->raycastTarget = false;
  t->wrap = false;
  return t;
}

/// A screen canvas drawn in `sortOrder` (higher on top) that takes touches on its graphics.
inline zen::Canvas* MakeCanvas(const char* name, zen::Transform* parent, int sortOrder) {
  zen::Canvas* c = zen::Canvas::Create(name, parent);
  c->sortOrder = sortOrder;
  c->matchWidthOrHeight = 0.5f;
  c->gameObject().AddComponent<zen::GraphicRaycaster>();
  return c;
}

}  // namespace UiLayout
