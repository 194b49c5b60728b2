// The first page of the game scene: the game's title and a big play button. It leaves at once
// when the page manager asks it to.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/messages.h"
#include "ui/ui_page.h"

/// The start page's own behaviour: the page contract's answer.
class StartPage : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t) { t.Add("OnUIDisabling", &StartPage::OnUIDisabling); }
  /// Ready to go at once.
  void OnUIDisabling(PageCallback isFinished);
};
