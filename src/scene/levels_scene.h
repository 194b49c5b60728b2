// The levels and deployment part of the game scene: the battlefield (ground collider, dead zones,
// navigation surface, post-processing volume, the drawn line), the level, drawing, spawning and
// environment controllers on the hub, and the in-game display with the deploy bar.
#pragma once

#include "platform/scene/world.h"

class Controller;

/// Registers the level and environment templates and the layer matrix (once per run), then builds
/// this part of the game scene and wires it into `hub`.
void BuildLevelsPart(zen::World& world, Controller& hub);
