// Entry of every test program: headless drivers and the assets folder are set here, so a test
// binary run by hand behaves like one run by CTest.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ZEN_ASSETS", ZEN_TEST_ASSETS_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
