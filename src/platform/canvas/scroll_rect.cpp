#include "platform/canvas/scroll_rect.h"

#include <algorithm>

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

// The anchored positions at which the content's edges meet the view's, per axis.
Vec2 ScrollRect::Clamp(Vec2 anchored) const {
  RectTransform* view = GetComponent<RectTransform>();
  Transform* parent = content->transform().parent();
  if (!clamped || !view || !parent || &parent->gameObject() != &gameObject()) return anchored;
  UiRect v = view->rect();
  UiRect c = content->RectIn(v);
  Vec2 amin = content->anchorMin(), amax = content->anchorMax(), pv = content->pivot();
  // Where the anchored position is measured from, in the view's units.
  Vec2 ref{v.x + v.width * (amin.x + (amax.x - amin.x) * pv.x),
           v.y + v.height * (amin.y + (amax.y - amin.y) * pv.y)};
  auto axis = [](float value, float lowEdge, float highEdge) {
    return std::clamp(value, std::min(lowEdge, highEdge), std::max(lowEdge, highEdge));
  };
  return {axis(anchored.x, v.xMin() - ref.x - c.xMin(), v.xMax() - ref.x - c.xMax()),
          axis(anchored.y, v.yMin() - ref.y - c.yMin(), v.yMax() - ref.y - c.yMax())};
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
  Vec2 held = Clamp(target);
  if (horizontal) target.x = held.x;
  if (vertical) target.y = held.y;
  if (target == now) return;
  content->SetAnchoredPosition(target);
  onValueChanged.Invoke(target);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

}  // namespace zen
