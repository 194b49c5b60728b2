// The size of the screen for game code, in drawable pixels. Follows the open window; without
// one (tests of game logic) it answers a portrait 540 x 960 that tests may change.
#pragma once

namespace zen {

class Screen {
 public:
  static int width();
  static int height();
  /// Dots per inch of the display (96 when unknown).
  static float dpi();
  /// Set by the window when its drawable changes; tests without a window may set it too.
  static void SetSize(int width, int height);
  static void SetDpi(float dpi);
};

}  // namespace zen
