/*
 * Polls the draw controller in each late update and writes the chosen ink count into the label.
 */
#include "ui/ink_counter_label.h"

#include <algorithm>
#include <cstdio>

#include "core/controller.h"
#include "levels/draw_controller.h"

void InkCounterLabel::LateUpdate() {
  Controller* hub = Controller::self.get();
  DrawController* draw = hub ? hub->drawController.get() : nullptr;
  if (!draw || !label) return;
  int value = showTotal ? draw->totalAvailableInk - draw->totalInkUsed
                        : int(draw->currentUnitMaxInk) - int(draw->touchPositions.size());
  // Clamped to 0 or more, so the initial shown_ of -1 differs from the first value and even a 0 is
  // written.
  value = std::max(value, 0);
  if (value == shown_) return;
  shown_ = value;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  label->SetText(buf);
}
