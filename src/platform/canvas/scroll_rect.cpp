#include "platform/canvas/scroll_rect.h"

#include "platform/scene/game_object.h"

namespace zen {

void ScrollRect::RegisterMessages(MessageTable& t) {
  t.Add("OnBeginDrag", &ScrollRect::OnBeginDrag);
  t.Add("OnDrag", &ScrollRect::OnDrag);
  t.Add("OnEndDrag", &ScrollRect::OnEndDrag);
}

// Pointer in the units of the content's parent, where the anchored position lives.
bool ScrollRect::PointerInContentParent(Vec2 screen, Vec2* local) const {
  Transform* parent = content->transform().parent();
  RectTransform* prt = parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
  if (!prt) {
    *local = screen;
    return true;
  }
  return prt->ScreenPointToLocalPoint(screen, local);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content || !isActiveAndEnabled()) return;
  // From the press, not from where the drag threshold was passed: the content stays under the finger.
  if (!PointerInContentParent(e.pressPosition, &startPointer_)) return;
  startContent_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vec2 p;
  if (!PointerInContentParent(e.position, &p)) return;
  Vec2 now = content->anchoredPosition();
  Vec2 target{horizontal ? startContent_.x + (p.x - startPointer_.x) : now.x,
              vertical ? startContent_.y + (p.y - startPointer_.y) : now.y};
  if (target == now) return;
  content->SetAnchoredPosition(target);
  onValueChanged.Invoke(target);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

}  // namespace zen
