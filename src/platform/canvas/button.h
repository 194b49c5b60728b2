// A clickable UI element: fires onClick when the pointer goes down and up over it, tints its
// graphic while highlighted or pressed, and can be switched off (interactable).
#pragma once

#include <functional>
#include <vector>

#include "platform/canvas/graphic.h"
#include "platform/canvas/pointer_event_data.h"
#include "platform/scene/event.h"
#include "platform/scene/messages.h"

namespace zen {

class Button : public Behaviour {
 public:
  Button() = default;
  /// Copies settings and persistent listeners (their targets follow an instantiated hierarchy).
  Button(const Button& o) = default;

  /// Raised on a click; handlers added at run time belong to this instance only.
  Event<void()> onClick;
  /// The graphic tinted by the button's state (none: the Graphic on this object).
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  /// Interactable itself and under no CanvasGroup that turns interaction off.
  bool IsInteractable() const;

  /// A binding kept by copies (templates): `fn` is called with the clone's counterpart of `target`.
  template <class T>
  void AddPersistentListener(T* target, void (T::*fn)()) {
    persistent_.push_back({Ref<Component>(target), [fn](Component& c) { (static_cast<T&>(c).*fn)(); }});
  }
  /// A binding to a free operation, kept by copies.
  void AddPersistentListener(std::function<void()> fn);
  size_t persistentListenerCount() const { return persistent_.size(); }

  /// Clicks as a pointer would (used by Press-style tools and tests).
  void Click();

  static void RegisterMessages(MessageTable& t);
  void OnPointerDown(PointerEventData& e);
  void OnPointerUp(PointerEventData& e);
  void OnPointerEnter(PointerEventData& e);
  void OnPointerExit(PointerEventData& e);
  void OnPointerClick(PointerEventData& e);
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Persistent {
    Ref<Component> target;  // none: a free operation
    std::function<void(Component&)> call;
    std::function<void()> free;
  };
  Graphic* Target() const;
  std::vector<Persistent> persistent_;
  bool interactable_ = true;
  bool pressed_ = false;
  bool hovered_ = false;
};

}  // namespace zen
