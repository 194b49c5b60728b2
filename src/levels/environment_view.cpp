/*
 * Hands a template's profile to the environment controller's volume when enabled, if both exist.
 */
#include "levels/environment_view.h"

#include "core/controller.h"
#include "levels/environment_controller.h"

void EnvironmentView::OnEnable() {
  Controller* hub = Controller::self.get();
  EnvironmentController* env = hub ? hub->environmentController.get() : nullptr;
  if (env && env->volume) env->volume->SetProfile(profile);
}
