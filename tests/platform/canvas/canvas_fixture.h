// A world with one 720 x 1280 canvas and helpers to place UI elements on it.
#pragma once

#include <gtest/gtest.h>

#include "platform/canvas/canvas.h"
#include "platform/canvas/canvas_system.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/image.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input_feed.h"
#include "platform/input/input_system.h"
#include "platform/render/screen.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace zen::test {

class CanvasFixture : public ::testing::Test {
 protected:
  World w;
  Canvas* canvas = nullptr;

  void SetUp() override {
    Screen::SetSize(720, 1280);
    canvas = Canvas::Create("Canvas");
  }
  void TearDown() override { UiDrawQueue::Clear(); }

  void Step() {
    w.Frame(1 / 60.f);
    UiDrawQueue::Clear();  // no renderer drains it in these tests
  }

  /// A rectangle under `parent` (the canvas when null), centred anchors unless given.
  RectTransform* Rect(const char* name, Vec2 pos, Vec2 size, Transform* parent = nullptr) {
    RectTransform* rt = RectTransform::Create(name, parent ? parent : &canvas->transform());
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
  }
  Image* AddImage(const char* name, Vec2 pos, Vec2 size, Transform* parent = nullptr) {
    return Rect(name, pos, size, parent)->gameObject().AddComponent<Image>();
  }
  static Vec2 Corner(RectTransform* rt, int i) {
    Vec3 c[4];
    rt->GetWorldCorners(c);
    return {c[i].x, c[i].y};
  }
  // Taps at a screen point: down in one frame, up in the next.
  void Tap(Vec2 p) {
    InputFeed::PointerDown(p.x, p.y);
    Step();
    InputFeed::PointerUp(p.x, p.y);
    Step();
  }
};

}  // namespace zen::test
