// Test helper: a component that starts a routine from its own Update, the way game code does.
#pragma once

#include <functional>

#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "platform/scene/time.h"

class RoutineHost : public zen::Behaviour {
 public:
  std::function<zen::Routine()> pending;
  bool done = false;
  int64_t doneFrame = -1;

  void Update() override {
    if (!pending) return;
    auto make = std::move(pending);
    pending = nullptr;
    StartCoroutine(Wrap(make()));
  }

 private:
  zen::Routine Wrap(zen::Routine r) {
    co_await r;
    done = true;
    doneFrame = zen::Time::frameCount();
  }
};
