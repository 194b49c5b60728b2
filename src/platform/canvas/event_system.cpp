/*
 * Turns the frame's pointer events into messages on UI objects. FrameBegin replays them in order
 * through Hover, Down, Move and Up, which share one PointerEventData and the press fields beside
 * it. A target is found by a raycast over the canvases, then a climb through the parents to an
 * object that handles the message. Down opens a press, Move may turn it into a drag, and Up or a
 * scene unload ends it through CancelPress.
 */
#include "platform/canvas/event_system.h"

#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/canvas_system.h"
#include "platform/canvas/graphic.h"
#include "platform/canvas/rect_transform.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"

namespace zen {

namespace {
CanvasSystem* Canvases() {
  return World::Current() ? World::Current()->GetSubsystem<CanvasSystem>() : nullptr;
}
}  // namespace

EventSystem* EventSystem::current() {
  return World::Current() ? World::Current()->GetSubsystem<EventSystem>() : nullptr;
}

// Climbs from go towards the root and skips disabled or inactive components, so the search
// continues past them. A hit on a label without OnPointerClick inside a button thus yields the
// button's object.
GameObject* EventSystem::FindHandler(GameObject* go, std::string_view message) {
  if (!go) return nullptr;
  for (Transform* t = &go->transform(); t; t = t->parent()) {
    for (auto& c : t->gameObject().components()) {
      const MessageTable* table = c->messageTable();
      if (table && c->isActiveAndEnabled() && table->Has(message)) return &t->gameObject();
    }
  }
  return nullptr;
}

GameObject* EventSystem::RaycastTopObject(Vec2 screen) const {
  CanvasSystem* cs = Canvases();
  Graphic* g = cs ? cs->RaycastTop(screen) : nullptr;
  return g ? &g->gameObject() : nullptr;
}

bool EventSystem::IsPointOverGameObject(Vec2 screen) const { return RaycastTopObject(screen) != nullptr; }

bool EventSystem::IsPointerOverGameObject() const {
  Vec3 p = Input::mousePosition();
  return IsPointOverGameObject({p.x, p.y});
}

std::vector<std::string> EventSystem::HittableButtons() const {
  std::vector<std::string> names;
  World* w = World::Current();
  if (!w) return names;
  for (Button* b : w->FindObjectsOfType<Button>()) {
    auto* rt = b->GetComponent<RectTransform>();
    if (!rt || !b->IsInteractable()) continue;
    GameObject* hit = RaycastTopObject(rt->screenCenter());
    // The hit may be a child such as the button's label, so the handlers are compared and not the
    // hit itself. A graphic covering the centre that leads to another handler, or to none, leaves
    // the button out.
    if (hit && FindHandler(hit, "OnPointerClick") == &b->gameObject()) names.push_back(b->name());
  }
  return names;
}

void EventSystem::Send(GameObject* go, std::string_view message) {
  if (go) go->SendMessage<PointerEventData>(message, data_);
}

void EventSystem::Hover(Vec2 p) {
  GameObject* enter = FindHandler(RaycastTopObject(p), "OnPointerEnter");
  GameObject* old = hovered_.get();
  // Moving between children of one handler, say from a button's label to its background, sends
  // nothing.
  if (enter == old) return;
  hovered_ = enter;
  Send(old, "OnPointerExit");
  Send(enter, "OnPointerEnter");
}

void EventSystem::Down(Vec2 p, int button) {
  // One press at a time: a second Down is ignored until Up or CancelPress, so it cannot overwrite
  // the targets of the first.
  if (pressed_) return;
  data_.position = data_.pressPosition = p;
  data_.delta = {};
  data_.button = button;
  data_.dragging = false;
  GameObject* hit = RaycastTopObject(p);
  data_.pointerEnter = hit;
  GameObject* down = FindHandler(hit, "OnPointerDown");
  GameObject* click = FindHandler(hit, "OnPointerClick");
  // Without a down handler the click handler counts as pressed, so it still gets OnPointerUp on
  // release.
  data_.pointerPress = down ? down : click;
  data_.pointerDrag = FindHandler(hit, "OnDrag");
  Canvas* canvas = hit ? hit->GetComponentInParent<Canvas>() : nullptr;
  data_.pressEventCamera = canvas && canvas->renderMode == CanvasRenderMode::ScreenSpaceCamera
                               ? canvas->worldCamera.get()
                               : nullptr;
  clickHandler_ = click;
  eligibleForClick_ = click != nullptr;
  // The press state is complete before OnPointerDown goes out, because that message runs handlers.
  pressed_ = true;
  Send(down, "OnPointerDown");
}

void EventSystem::Move(Vec2 p) {
  data_.delta = p - data_.position;
  data_.position = p;
  if (!pressed_) return;
  GameObject* drag = data_.pointerDrag.get();
  if (!drag) return;
  // Measured straight from the press point, not along the path: at the default 10, a move from
  // (100, 100) to (106, 108) is exactly 10 and begins the drag. Coming back closer does not end
  // it.
  if (!data_.dragging && Distance(p, data_.pressPosition) >= pixelDragThreshold) {
    data_.dragging = true;
    Send(drag, "OnBeginDrag");
    // Dragging something else than the pressed object (a button inside a scroll view) ends the press.
    if (GameObject* press = data_.pointerPress.get(); press != drag) {
      Send(press, "OnPointerUp");
      // Cleared so that Up does not send a second OnPointerUp.
      data_.pointerPress = nullptr;
      eligibleForClick_ = false;
    }
  }
  // The move that begins a drag also sends its first OnDrag.
  if (data_.dragging) Send(data_.pointerDrag.get(), "OnDrag");
}

void EventSystem::Up(Vec2 p, int button) {
  if (!pressed_ || button != data_.button) return;
  data_.delta = p - data_.position;
  data_.position = p;
  GameObject* hit = RaycastTopObject(p);
  data_.pointerEnter = hit;
  Send(data_.pointerPress.get(), "OnPointerUp");
  GameObject* click = FindHandler(hit, "OnPointerClick");
  // clickHandler_ is compared with the handler under the release point, so sliding off and back
  // onto the same button still clicks.
  if (eligibleForClick_ && click && click == clickHandler_.get()) Send(click, "OnPointerClick");
  if (data_.dragging) Send(data_.pointerDrag.get(), "OnEndDrag");
  // Comes last, since the messages above read the targets and flags it clears.
  CancelPress();
}

// Clears state without sending messages; callers that owe an OnPointerUp or OnEndDrag must send it
// first.
void EventSystem::CancelPress() {
  pressed_ = false;
  eligibleForClick_ = false;
  data_.dragging = false;
  data_.pointerPress = nullptr;
  data_.pointerDrag = nullptr;
  clickHandler_ = nullptr;
}

void EventSystem::FrameBegin() {
  bool moved = false, released = false;
  for (const PointerEvent& e : Input::pointerEvents()) {
    switch (e.kind) {
      case PointerEvent::Kind::Down:
        if (e.button != 0) break;
        // A finger can land without an earlier move, so the hover is updated first and
        // OnPointerEnter precedes OnPointerDown.
        Hover(e.position);
        Down(e.position, e.button);
        break;
      case PointerEvent::Kind::Move:
        Move(e.position);
        moved = true;
        // The later of Move and Up decides the hover: Move then Up ends as released, Up then Move
        // as moved.
        released = false;
        break;
      case PointerEvent::Kind::Up:
        if (e.button != 0) break;
        Up(e.position, e.button);
        moved = false;
        released = true;
        break;
    }
  }
  // Hover follows the last position; after a release (a lifted finger) nothing stays highlighted.
  if (released) {
    Send(hovered_.get(), "OnPointerExit");
    hovered_ = nullptr;
  } else if (moved) {
    // One update covers the frame's moves, so objects merely crossed between two events get no
    // enter or exit.
    Hover(data_.position);
  }
}

void EventSystem::SceneUnloading() {
  CancelPress();
  hovered_ = nullptr;
}

}  // namespace zen
