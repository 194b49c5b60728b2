#include "core/dont_destroy.h"

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

void DontDestroy::Awake() {
  if (Instance && Instance.get() != this) {
    // This destroys the component too, so no member may be touched afterwards.
    zen::DestroyImmediate(&gameObject());
    return;
  }
  Instance = this;
  zen::DontDestroyOnLoad(&gameObject());
}
