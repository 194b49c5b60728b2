// PointPopUpView: a floating pop-up (for instance points over a struck unit) that hides itself
// when its animation ends.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class MessageTable;
class Text;
}  // namespace zen

class PointPopUpView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);

  /// The text the pop-up shows.
  zen::Ref<zen::Text> text;

  /// Fired by the end of the pop-up's animation: deactivates the pop-up's object.
  void Disable();
};
