/*
 * Builds the scenery for the stored environment index and colours the main camera to match. Start
 * does both from the same checked index, while GetNextEnvironment only writes the store, so the
 * scenery already created stays until a later Start.
 */
#include "levels/environment_controller.h"

#include <string>

#include "camera/infinity_floor.h"
#include "core/controller.h"
#include "levels/environment_data.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/world.h"

void EnvironmentController::Start() {
  int e = GetEnvironment();
  std::string path = EnvironmentData::PREFAB_PATH + std::to_string(e);
  if (zen::GameObject* tmpl = zen::Resources::Load(path)) {
    zen::GameObject* env = zen::Instantiate(*tmpl);
    env->SetName("Environment_" + std::to_string(e));
    // The land around the field follows the camera to the horizon.
    if (InfinityFloor* floor = env->GetComponentInChildren<InfinityFloor>(true))
      if (zen::Camera* cam = zen::Camera::main()) floor->PlayerObject = &cam->gameObject();
    env->SetActive(true);
  } else {
    zen::Log::Errorf("EnvironmentController: no environment template %s", path.c_str());
  }
  // Runs even when the template is missing, so the camera still gets its colour.
  SetCameraColor();
}

// A stored index outside the templates (an edited or damaged store) shows the first environment.
int EnvironmentController::GetEnvironment() const {
  const int e = zen::Prefs::GetInt(ENVIRONMENT_KEY, 0);
  return e >= 0 && e < maxEnvironment ? e : 0;
}

int EnvironmentController::NextEnvironment(int current, int level, int maxEnvironment) {
  // With 4 environments, reaching level 5 moves 0 to 1, and level 20 moves 3 back to 0.
  if (level % 5 != 0) return current;
  int e = current + 1;
  if (e >= maxEnvironment) e = 0;
  return e;
}

int EnvironmentController::EnvironmentOnReaching(int level, int maxEnvironment) {
  int e = 0;
  // Replays the levels from 1, since 0 is also a multiple of 5 and would add a step. Level 12
  // passes 5 and 10, giving environment 2.
  for (int l = 1; l <= level; ++l) e = NextEnvironment(e, l, maxEnvironment);
  return e;
}

void EnvironmentController::GetNextEnvironment(int level) {
  // Leaves the store unwritten on other levels.
  if (level % 5 != 0) return;
  zen::Prefs::SetInt(ENVIRONMENT_KEY, NextEnvironment(GetEnvironment(), level, maxEnvironment));
}

void EnvironmentController::SetCameraColor() {
  zen::Color c = GetEnvironment() == NIGHT_ENVIRONMENT ? cameraNightColor : cameraDayColor;
  // The battle camera is the scene's main camera.
  if (zen::Camera* cam = zen::Camera::main()) cam->SetBackgroundColor(c);
}
