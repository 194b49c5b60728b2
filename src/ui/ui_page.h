// The marker the page manager puts on every page, through which it sends the page messages
// "OnUIEnable" (when the page starts) and "OnUIDisabling" (asking it to leave) to the page's
// other components.
#pragma once

#include <functional>

#include "platform/scene/component.h"

/// A callback that a page calls with true once it is ready to go.
using PageCallback = std::function<void(bool)>;

/// Page marker; no fields.
class UIPage : public zen::Behaviour {
 public:
  /// Sends "OnUIEnable" to the components of the page object.
  void Start() override;
  /// Sends "OnUIDisabling" with `isFinished` to the components of the page object. Answers
  /// false when no component of the page handles it (the page can never answer).
  bool Hide(const PageCallback& isFinished);
};
