// Routes the pointer to the UI: each frame it replays the frame's pointer transitions against the
// topmost raycast target across canvases and sends the pointer messages (see pointer_event_data.h)
// to the first object at or above the hit that handles each one. A click needs the press and
// the release over the same click handler; a drag past the threshold cancels the click.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas/pointer_event_data.h"
#include "platform/scene/math.h"
#include "platform/scene/world.h"

namespace zen {

class Graphic;

class EventSystem : public Subsystem {
 public:
  /// After input is rolled and before game code runs.
  static constexpr int ORDER = -900;
  int order() const override { return ORDER; }
  void FrameBegin() override;
  void SceneUnloading() override;

  /// Pixels the pointer must move while pressed before a drag begins.
  float pixelDragThreshold = 10;

  /// The event system of the current world, or null.
  static EventSystem* current();

  /// The pointer (mouse or first finger) is over a UI raycast target.
  bool IsPointerOverGameObject() const;
  /// A given screen point (origin bottom-left) is over a UI raycast target.
  bool IsPointOverGameObject(Vec2 screen) const;
  /// The object of the topmost raycast target at a screen point, or null.
  GameObject* RaycastTopObject(Vec2 screen) const;

  /// Names of the objects of interactable buttons that a tap at their centre would reach now.
  std::vector<std::string> HittableButtons() const;

  /// The object that handles `message` at or above `go` (active and enabled handlers only), or null.
  static GameObject* FindHandler(GameObject* go, std::string_view message);

  /// State of the current press, for tools and tests.
  const PointerEventData& pointerData() const { return data_; }

 private:
  void Down(Vec2 p, int button);
  void Move(Vec2 p);
  void Up(Vec2 p, int button);
  void Hover(Vec2 p);
  void Send(GameObject* go, std::string_view message);
  void CancelPress();

  PointerEventData data_;
  Ref<GameObject> hovered_;
  bool pressed_ = false;
  bool eligibleForClick_ = false;
  Ref<GameObject> clickHandler_;
};

}  // namespace zen
