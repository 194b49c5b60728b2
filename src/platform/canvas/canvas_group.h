// A group of UI elements faded, disabled or made click-through together: it applies to its
// object and every descendant.
#pragma once

#include "platform/scene/component.h"

namespace zen {

class CanvasGroup : public Behaviour {
 public:
  /// Multiplies the alpha of every graphic below.
  float alpha = 1;
  /// When false, buttons below do not react.
  bool interactable = true;
  /// When false, graphics below are not hit by pointer events (they pass to what lies beneath).
  bool blocksRaycasts = true;
};

}  // namespace zen
