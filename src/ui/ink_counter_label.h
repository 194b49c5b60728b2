// A label of the drawing's ink: the total ink left, or the points the current stroke may still
// take. Written only when the number changes.
#pragma once

#include "platform/canvas/text.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

/// Shows a count of the drawing controller's ink.
class InkCounterLabel : public zen::Behaviour {
 public:
  zen::Ref<zen::Text> label;
  /// True: total ink left of the level; false: points left in the current stroke.
  bool showTotal = false;

  void LateUpdate() override;

 private:
  int shown_ = -1;
};
