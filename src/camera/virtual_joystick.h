// VirtualJoystick: an on-screen joystick. Its background's rectangle takes the pointer-down, drag
// and pointer-up events; the knob follows the finger and the deflection is read by the camera.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {
class Camera;
class Image;
class MessageTable;
struct PointerEventData;
}  // namespace zen

class VirtualJoystick : public zen::Behaviour {
 public:
  /// Knob travel that counts as one unit of `distance`, in canvas units.
  static constexpr float DISTANCE_UNIT = 33;

  static void RegisterMessages(zen::MessageTable& t);

  /// The joystick's background; its rectangle is the input area.
  zen::Ref<zen::Image> bgImg;
  /// The knob, moved inside the background.
  zen::Ref<zen::Image> jsImg;
  /// Deflection: x sideways, z forwards, y always 0; length at most 1.
  zen::Vec3 InputDirection;
  /// The main camera, taken at start.
  zen::Ref<zen::Camera> mainCam;
  /// A finger is on the joystick.
  bool isDragging = false;
  /// The knob's distance from its rest position (before the latest event) / DISTANCE_UNIT.
  float distance = 0;
  /// The knob's anchored position when the finger went down (z = 0).
  zen::Vec3 startPosition;

  /// Takes the main camera, clears the direction and switches multi-touch off.
  void Start() override;

  void OnPointerDown(zen::PointerEventData& e);
  void OnDrag(zen::PointerEventData& e);
  void OnPointerUp(zen::PointerEventData& e);
};
