// The game scene (index 0): builds the hub and its controllers, the page manager with its canvas
// and first page, the popups, the timed message, the navigation on its surviving object, the sound
// manager, the economy, a camera, a light and the ground. Every level loads it again.
#pragma once

#include "platform/scene/world.h"

/// Index of the game scene.
inline constexpr int GAME_SCENE = 0;

/// Builds the game scene into `world`; register it with Application::RegisterScene(0, BuildGameScene).
void BuildGameScene(zen::World& world);
