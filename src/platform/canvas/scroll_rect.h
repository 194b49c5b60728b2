// A scroll view: dragging anywhere on its object moves the content rectangle along the allowed
// axes, one for one with the pointer, without inertia; unrestricted unless `clamped`. Components on the same
// object receive the drag notices too ("OnBeginDrag", "OnEndDrag"), so a carousel can watch drags.
#pragma once

#include "platform/canvas/pointer_event_data.h"
#include "platform/canvas/rect_transform.h"
#include "platform/scene/event.h"
#include "platform/scene/messages.h"

namespace zen {

class ScrollRect : public Behaviour {
 public:
  /// The rectangle that moves.
  Ref<RectTransform> content;
  bool horizontal = true;
  bool vertical = true;
  /// A drag stops at the content's ends: content larger than the view keeps covering it, smaller
  /// content stays inside it. Needs the content to be a child of this object's rectangle.
  bool clamped = false;
  /// Raised with the content's anchored position whenever a drag moves it.
  Event<void(Vec2)> onValueChanged;

  bool isDragging() const { return dragging_; }

  static void RegisterMessages(MessageTable& t);
  void OnBeginDrag(PointerEventData& e);
  void OnDrag(PointerEventData& e);
  void OnEndDrag(PointerEventData& e);
  void OnDisable() override { dragging_ = false; }

 private:
  bool PointerInContentParent(Vec2 screen, Vec2* local) const;
  Vec2 Clamp(Vec2 anchored) const;
  Vec2 startContent_;
  Vec2 startPointer_;
  bool dragging_ = false;
};

}  // namespace zen
