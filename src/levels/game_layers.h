// The project's physics layer matrix for the game's layers 8 to 20, set once at start-up in this
// one place (the battle's pairs included).
#pragma once

/// Sets the collision pairs of the game's layers (idempotent). Pairs not named collide.
void ConfigureGameLayers();
