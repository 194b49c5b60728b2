/*
 * Converts pointer events on the background into a deflection vector and a knob position. A press
 * records where the knob was and is then handled as a drag, each drag recomputes both results from
 * the pointer alone, and a release sets both to zero.
 */
#include "camera/virtual_joystick.h"

#include "platform/canvas/image.h"
#include "platform/canvas/pointer_event_data.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/messages.h"

void VirtualJoystick::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnPointerDown", &VirtualJoystick::OnPointerDown);
  t.Add("OnDrag", &VirtualJoystick::OnDrag);
  t.Add("OnPointerUp", &VirtualJoystick::OnPointerUp);
}

void VirtualJoystick::Start() {
  mainCam = zen::Camera::main();
  InputDirection = {};
  zen::Input::SetMultiTouchEnabled(false);
}

void VirtualJoystick::OnPointerDown(zen::PointerEventData& e) {
  if (zen::Image* knob = jsImg.get()) {
    zen::Vec2 p = knob->rectTransform()->anchoredPosition();
    startPosition = {p.x, p.y, 0};
  }
  isDragging = true;
  // Handling the press as a drag lets a touch deflect the stick before the finger moves.
  OnDrag(e);
}

void VirtualJoystick::OnDrag(zen::PointerEventData& e) {
  zen::Image* bg = bgImg.get();
  zen::Image* knob = jsImg.get();
  if (!bg || !knob) return;
  zen::RectTransform* knobRect = knob->rectTransform();
  const zen::Vec2 now = knobRect->anchoredPosition();
  distance = zen::Distance(zen::Vec2{startPosition.x, startPosition.y}, now) / DISTANCE_UNIT;

  zen::RectTransform* area = bg->rectTransform();
  zen::Vec2 p;
  if (!area->ScreenPointToLocalPoint(e.position, &p)) return;
  const zen::Vec2 size = area->rect().size();
  // An area without size would cause a division by zero below.
  if (size.x <= 0 || size.y <= 0) return;
  p.x /= size.x;
  p.y /= size.y;
  // Half the background's width maps to 1. On a width of 300, a local x of 75 becomes 0.25, then
  // 0.5, and the knob moves to 50.
  zen::Vec3 d{2 * p.x, 0, 2 * p.y};
  // Only longer vectors are shortened, so small deflections keep their strength.
  if (d.Length() > 1) d = d.Normalized();
  InputDirection = d;
  knobRect->SetAnchoredPosition({d.x * size.x / 3, d.z * size.y / 3});
}

void VirtualJoystick::OnPointerUp(zen::PointerEventData&) {
  isDragging = false;
  InputDirection = {};
  if (zen::Image* knob = jsImg.get()) knob->rectTransform()->SetAnchoredPosition({0, 0});
}
