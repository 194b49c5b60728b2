#include "levels/game_layers.h"

#include "core/layers.h"
#include "platform/physics/physics.h"

void ConfigureGameLayers() {
  using zen::Physics;
  constexpr int kFirst = Layers::PLAYER, kLast = Layers::CORPSE;
  // Dead zones only catch unit bodies; nothing else should trip them or rest on them.
  for (int l = 0; l < 32; ++l)
    if (l != Layers::PLAYER) Physics::IgnoreLayerCollision(Layers::DEAD, l);
  // A unit's upright body and its own ragdoll overlap by construction.
  Physics::IgnoreLayerCollision(Layers::PLAYER, Layers::RAGDOLL);
  // The ground is static: nothing to gain from ground-ground pairs.
  Physics::IgnoreLayerCollision(Layers::GROUND, Layers::GROUND);
  // Drawing-line helpers are for ray casts only.
  for (int l = 0; l < 32; ++l) Physics::IgnoreLayerCollision(Layers::LINE, l);
  // Shields stop projectiles, not bodies or ragdolls.
  Physics::IgnoreLayerCollision(Layers::SHIELD, Layers::PLAYER);
  Physics::IgnoreLayerCollision(Layers::SHIELD, Layers::RAGDOLL);
  Physics::IgnoreLayerCollision(Layers::SHIELD, Layers::SHIELD);
  // Weapons strike bodies, never each other: a weapon pair is only a test that nobody reads.
  Physics::IgnoreLayerCollision(Layers::SELFWEAPON, Layers::SELFWEAPON);
  // Corpses meet only the ground and the blows and missiles that strike them.
  for (int l = 0; l < 32; ++l)
    if (l != Layers::GROUND && l != Layers::SELFWEAPON && l != Layers::ARROW && l != Layers::POISON)
      Physics::IgnoreLayerCollision(Layers::CORPSE, l);
  static_assert(kFirst == 8 && kLast == 21, "the game's layers are 8 to 21");
}
