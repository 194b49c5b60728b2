// What UI pointer messages carry: "OnPointerDown", "OnPointerUp", "OnPointerClick",
// "OnPointerEnter", "OnPointerExit", "OnBeginDrag", "OnDrag", "OnEndDrag". A component receives
// them by registering a handler taking PointerEventData& under that name (see messages.h).
#pragma once

#include "platform/scene/game_object.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {

class Camera;

struct PointerEventData {
  /// Screen pixels, origin bottom-left.
  Vec2 position;
  /// Movement since the previous pointer event.
  Vec2 delta;
  /// Where the button went down.
  Vec2 pressPosition;
  int button = 0;
  /// A drag has begun (the pointer moved past the drag threshold while pressed).
  bool dragging = false;
  /// The object under the pointer at this event (the hit graphic), if any.
  Ref<GameObject> pointerEnter;
  /// The object that received the press.
  Ref<GameObject> pointerPress;
  /// The object that receives the drag.
  Ref<GameObject> pointerDrag;
  /// The camera of the pressed canvas (camera mode), or none.
  Ref<Camera> pressEventCamera;
};

}  // namespace zen
