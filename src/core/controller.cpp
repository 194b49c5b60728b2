/*
 * Claims the static hub reference on waking, unless a living hub already holds it.
 */
#include "core/controller.h"

#include "core/game_controller.h"

void Controller::Awake() {
  if (!self) self = this;
}
