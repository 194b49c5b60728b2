// The battle part of the game scene: the battle controller, the battle and spectator camera rigs
// with their joysticks, the unit core on every soldier template, and the battle's automation.
#pragma once

#include "platform/scene/world.h"

class Controller;

/// Builds this part of the game scene and wires `hub.battleController` and `hub.cameraController`.
void BuildBattlePart(zen::World& world, Controller& hub);

/// Gives every registered soldier template its unit core (PlayerView and the plain approach) when
/// its builder has not; idempotent.
void EquipSoldierTemplates();
