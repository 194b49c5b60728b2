#include "ui/ui_message.h"

#include "platform/scene/time.h"

void UIMessage::Awake() {
  if (!Instance) Instance = this;
}

void UIMessage::Show(zen::GameObject* g) {
  if (!g) return;
  // Without this the earlier message would stay on screen for good: nothing else hides it.
  if (isShowing && currentMessageOb && currentMessageOb.get() != g) currentMessageOb->SetActive(false);
  currentMessageOb = g;
  g->SetActive(true);
  isShowing = true;
  dt = 0;
}

void UIMessage::Update() {
  if (!isShowing) return;
  if (dt >= 1) {
    isShowing = false;
    if (currentMessageOb) currentMessageOb->SetActive(false);
    return;
  }
  dt += zen::Time::deltaTime() / DURATION;
}
