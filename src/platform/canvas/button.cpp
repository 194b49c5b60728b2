/*
 * Turns pointer messages into clicks and a tint. The down, up, enter and exit handlers only set
 * flags, and the late update turns those flags into a colour each frame. Clicks from the pointer
 * and from code share one path, which tests interactability first and then runs persistent
 * listeners before run-time ones.
 */
#include "platform/canvas/button.h"

#include "platform/canvas/canvas_group.h"
#include "platform/canvas/internal/ui_walk.h"
#include "platform/scene/game_object.h"

namespace zen {

void Button::RegisterMessages(MessageTable& t) {
  t.Add("OnPointerDown", &Button::OnPointerDown);
  t.Add("OnPointerUp", &Button::OnPointerUp);
  t.Add("OnPointerEnter", &Button::OnPointerEnter);
  t.Add("OnPointerExit", &Button::OnPointerExit);
  t.Add("OnPointerClick", &Button::OnPointerClick);
}

bool Button::IsInteractable() const {
  if (!interactable_ || !isActiveAndEnabled()) return false;
  // Asked every frame for the tint: the groups of a UI object come from what the canvas walk keeps.
  auto blocks = [](const CanvasGroup* g) { return g && g->enabled() && !g->interactable; };
  // Starts at the button's own object and goes up to the root; one enabled group with interactable
  // off is enough to block, and a group nearer the button cannot override it.
  for (const Transform* t = &transform(); t; t = t->parent()) {
    GameObject& go = t->gameObject();
    if (RectTransform* rt = internal::UiPartsOf(go)) {
      for (const CanvasGroup* g : rt->uiParts().groups)
        if (blocks(g)) return false;
    } else {
      for (auto& c : go.components())
        if (blocks(dynamic_cast<const CanvasGroup*>(c.get()))) return false;
    }
  }
  return true;
}

void Button::AddPersistentListener(std::function<void()> fn) {
  // Leaving target and call empty marks a free operation. Click skips the entry if `fn` itself is
  // empty.
  persistent_.push_back({nullptr, nullptr, std::move(fn)});
}

// Looked up on each call, so a changed targetGraphic takes effect at once. May return null, which
// callers check.
Graphic* Button::Target() const { return targetGraphic ? targetGraphic.get() : GetComponent<Graphic>(); }

void Button::Click() {
  if (!IsInteractable()) return;
  for (size_t i = 0; i < persistent_.size(); ++i) {
    Persistent& p = persistent_[i];
    if (p.free)
      p.free();
    else if (Component* c = p.target.get())
      p.call(*c);
  }
  onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&) { pressed_ = true; }
void Button::OnPointerUp(PointerEventData&) { pressed_ = false; }
void Button::OnPointerEnter(PointerEventData&) { hovered_ = true; }
void Button::OnPointerExit(PointerEventData&) { hovered_ = false; }
void Button::OnPointerClick(PointerEventData&) { Click(); }

void Button::LateUpdate() {
  if (Graphic* g = Target())
    g->tint = !IsInteractable() ? disabledColor
              : pressed_        ? pressedColor
              : hovered_        ? highlightedColor
                                : normalColor;
}

void Button::OnDisable() {
  // Cleared so that a button enabled again does not come back looking pressed or highlighted.
  pressed_ = hovered_ = false;
  if (Graphic* g = Target()) g->tint = normalColor;
}

}  // namespace zen
