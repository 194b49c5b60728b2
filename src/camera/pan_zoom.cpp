/*
 * Turns pinch and wheel input into field-of-view steps, both applied through Zoom.
 */
#include "camera/pan_zoom.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/render/camera.h"

void PanZoom::Update() {
  if (zen::Input::touchCount() == 2) {
    zen::Touch a = zen::Input::GetTouch(0);
    zen::Touch b = zen::Input::GetTouch(1);
    // Stepping back by the frame's delta gives last frame's distance without stored state. Fingers
    // going from 200 to 300 pixels apart narrow the view by 1 degree.
    const zen::Vec2 aPrev = a.position - a.deltaPosition;
    const zen::Vec2 bPrev = b.position - b.deltaPosition;
    const float increment =
        (zen::Distance(a.position, b.position) - zen::Distance(aPrev, bPrev)) * PINCH_SCALE;
    Zoom(increment);
  }
  // The wheel's "Mouse ScrollWheel" axis: one notch is a tenth.
  Zoom(zen::Input::mouseScrollDelta().y * 0.1f);
}

void PanZoom::Zoom(float increment) {
  zen::Camera* cam = mainCamera.get();
  if (!cam) return;
  // std::clamp needs its bounds in order, and the defaults are 80 and 10.
  const float lo = std::min(zoomOutMin, zoomOutMax);
  const float hi = std::max(zoomOutMin, zoomOutMax);
  cam->SetFieldOfView(std::clamp(cam->fieldOfView() - increment, lo, hi));
}
