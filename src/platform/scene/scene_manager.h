// Scene loading by index, for game code: the game is one scene (index 0) built by a builder.
#pragma once

#include "platform/scene/world.h"

namespace zen {

class SceneManager {
 public:
  /// Loads scene `index` at the end of the frame; ignored while another load is pending.
  static void LoadScene(int index) { World::Get().LoadScene(index); }
  static int GetActiveSceneIndex() { return World::Get().activeSceneIndex(); }
  static bool isLoading() { return World::Get().isSceneLoadPending(); }
};

}  // namespace zen
