// Zentrilo: parse the command line, build the application with the game scene, run it.
#include "platform/app/application.h"
#include "scene/game_scene.h"

int main(int argc, char** argv) {
  zen::Application::RegisterScene(0, BuildGameScene);
  return zen::RunMain(argc, argv);
}
