// The small camera parts: the zoom's bounds, the joystick's deflection and release, the follow.
#include <gtest/gtest.h>

#include "camera/camera_follow.h"
#include "camera/pan_zoom.h"
#include "camera/virtual_joystick.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/image.h"
#include "platform/canvas/pointer_event_data.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

namespace {

// One zoom step: the two bounds as given to PanZoom, the field of view before, the increment and
// the field of view expected after. `min` may be larger than `max`.
struct ZoomCase {
  float min, max, start, increment, expected;
};

class Zoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(Zoom, StaysWithinTheBoundsWhicheverWayTheyAreGiven) {
  const ZoomCase& c = GetParam();
  zen::World w;
  zen::GameObject* go = zen::GameObject::Create("Cam");
  zen::Camera* cam = go->AddComponent<zen::Camera>();
  cam->SetFieldOfView(c.start);
  PanZoom* z = go->AddComponent<PanZoom>();
  z->mainCamera = cam;
  z->zoomOutMin = c.min;
  z->zoomOutMax = c.max;
  // The increment is subtracted and the result clamped: 60 - 5 gives 55, 60 + 30 gives 90 and is
  // cut to 80, and 12 - 5 gives 7 and is raised to 10. With increment 0, a start of 60 outside the
  // bounds 30 to 50 still ends at 50.
  z->Zoom(c.increment);
  EXPECT_FLOAT_EQ(cam->fieldOfView(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Zoom,
                         ::testing::Values(ZoomCase{80, 10, 60, 5, 55},    // spreading zooms in
                                           ZoomCase{80, 10, 60, -30, 80},  // beyond the wide bound
                                           ZoomCase{80, 10, 12, 5, 10},    // beyond the narrow bound
                                           ZoomCase{10, 80, 12, 5, 10},    // bounds given the other way
                                           ZoomCase{30, 50, 60, 0, 50}));  // any zoom clamps at once

// Builds a 300 unit background with a 90 unit knob on a canvas and wires both to a joystick. The
// handlers are then called directly with made-up pointer events, so no input system takes part.
class JoystickTest : public ::testing::Test {
 protected:
  // The body runs after the member w is constructed, so the objects created here have a world to
  // live in.
  JoystickTest() {
    zen::Time::Reset();
    zen::Screen::SetSize(720, 1280);
    zen::Canvas* canvas = zen::Canvas::Create("Canvas");
    zen::RectTransform* bgRt = zen::RectTransform::Create("Js", &canvas->transform());
    bgRt->SetSizeDelta({300, 300});
    bg = bgRt->gameObject().AddComponent<zen::Image>();
    zen::RectTransform* knobRt = zen::RectTransform::Create("Knob", &bgRt->transform());
    knobRt->SetSizeDelta({90, 90});
    knob = knobRt->gameObject().AddComponent<zen::Image>();
    js = bgRt->gameObject().AddComponent<VirtualJoystick>();
    js->bgImg = bg;
    js->jsImg = knob;
    // The frame lets the new components start, and the layout must be up to date before the screen
    // centre is read, because the tests place their pointers relative to it.
    w.Frame(1 / 60.f);
    bgRt->ForceLayout();
    center = bgRt->screenCenter();
  }
  // Fills in only the position, in screen pixels; the other event fields keep their defaults.
  zen::PointerEventData At(zen::Vec2 screen) {
    zen::PointerEventData e;
    e.position = screen;
    return e;
  }
  zen::World w;
  zen::Image* bg = nullptr;
  zen::Image* knob = nullptr;
  VirtualJoystick* js = nullptr;
  zen::Vec2 center;
};

TEST_F(JoystickTest, StartSwitchesMultiTouchOff) {
  // The fixture's own joystick has already started, so the setting is turned on again and a second
  // joystick is added: only its start can switch the setting off.
  zen::Input::SetMultiTouchEnabled(true);
  zen::GameObject::Create("Js2")->AddComponent<VirtualJoystick>();
  w.Frame(1 / 60.f);
  EXPECT_FALSE(zen::Input::multiTouchEnabled());
}

TEST_F(JoystickTest, DraggedToTheRimTheDirectionHasLengthOneAndReleaseResetsAtOnce) {
  auto down = At(center);
  // A press at the centre begins the drag although the deflection is still zero.
  js->OnPointerDown(down);
  EXPECT_TRUE(js->isDragging);
  EXPECT_NEAR(js->InputDirection.Length(), 0, 1e-3f);

  // Far beyond the right rim, in screen pixels: clamped to the unit circle.
  zen::Vec3 corners[4];
  bg->rectTransform()->GetWorldCorners(corners);
  // Corners 0 and 2 are opposite, so their x difference is the background's width on screen. A
  // width of 600 pixels, for example, would give 600 / 300 = 2.
  const float scale = (corners[2].x - corners[0].x) / 300;  // screen pixels per canvas unit
  ASSERT_GT(scale, 0);
  // 400 canvas units from the centre is well past the background's edge at 150, so the direction
  // has to be clamped.
  auto rim = At(center + zen::Vec2{400 * scale, 0});
  js->OnDrag(rim);
  EXPECT_NEAR(js->InputDirection.Length(), 1, 1e-4f);
  EXPECT_NEAR(js->InputDirection.x, 1, 1e-4f);
  EXPECT_FLOAT_EQ(js->InputDirection.y, 0);
  // At full deflection the knob stands 100 canvas units out, a third of the background's width of
  // 300.
  EXPECT_NEAR(knob->rectTransform()->anchoredPosition().x, 100, 1e-2f);
  // The strength reads the knob before this event moved it.
  EXPECT_NEAR(js->distance, 0, 1e-3f);
  // Now straight up: screen y ends up in z of InputDirection, the ground plane's other axis. The
  // knob still stands 100 units out from the previous drag, and that is the value the strength is
  // taken from.
  auto again = At(center + zen::Vec2{0, 400 * scale});
  js->OnDrag(again);
  EXPECT_NEAR(js->distance, 100 / VirtualJoystick::DISTANCE_UNIT, 1e-3f);
  EXPECT_NEAR(js->InputDirection.z, 1, 1e-4f);

  js->OnPointerUp(again);
  EXPECT_FALSE(js->isDragging);
  EXPECT_EQ(js->InputDirection, zen::Vec3{});
  EXPECT_EQ(knob->rectTransform()->anchoredPosition(), zen::Vec2{});
  // Since distance isn't cleared, a release shows in isDragging and InputDirection, not here.
  EXPECT_GT(js->distance, 0) << "the strength keeps its last value";
}

TEST(CameraFollowTest, CoversAFixedShareOfTheWayEachFrame) {
  zen::World w;
  zen::GameObject* target = zen::GameObject::Create("Target");
  target->transform().SetPosition({10, 0, 0});
  zen::GameObject* go = zen::GameObject::Create("Follower");
  CameraFollow* f = go->AddComponent<CameraFollow>();
  f->target = &target->transform();
  f->offset = {0, 2, 0};
  f->rotation = {30, 0, 0};
  // The goal is target plus offset, (10, 2, 0). One frame covers an eighth of the way from the
  // origin: 1.25 in x and 0.25 in y.
  w.Frame(1 / 60.f);
  const zen::Vec3 p = go->transform().position();
  EXPECT_NEAR(p.x, 10 * 0.125f, 1e-4f);
  EXPECT_NEAR(p.y, 2 * 0.125f, 1e-4f);
  // An eighth per frame leaves 0.875 of the gap each time, so after 200 more frames nothing
  // measurable remains.
  for (int i = 0; i < 200; ++i) w.Frame(1 / 60.f);
  EXPECT_NEAR(zen::Distance(go->transform().position(), {10, 2, 0}), 0, 1e-3f);
  EXPECT_LT(zen::Angle(go->transform().rotation(), zen::Quat::Euler(30, 0, 0)), 0.01f);
}

}  // namespace
