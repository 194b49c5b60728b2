/*
 * Relays page messages to the components beside the marker, and checks their message tables to
 * tell whether anyone can answer.
 */
#include "ui/ui_page.h"

#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"

void UIPage::Start() { SendMessage("OnUIEnable"); }

bool UIPage::Hide(const PageCallback& isFinished) {
  bool answered = false;
  for (auto& c : gameObject().components())
    if (c->messageTable() && c->messageTable()->Has("OnUIDisabling")) answered = true;
  SendMessage<PageCallback>("OnUIDisabling", isFinished);
  return answered;
}
