// The battle's layer pairs: what must meet for blows, dead zones and corpses, and what never needs to.
#include "levels/game_layers.h"

#include <gtest/gtest.h>

#include "core/layers.h"
#include "platform/physics/physics.h"

namespace {

struct LayerPair {
  int a, b;
  bool meet;
};

TEST(GameLayersTest, TheBattleMeetsWhatItNeedsAndNothingElse) {
  zen::Physics::ResetLayerCollisions();
  ConfigureGameLayers();
  const LayerPair pairs[] = {
      {Layers::SELFWEAPON, Layers::PLAYER, true},   // a blow on a unit's body
      {Layers::SELFWEAPON, Layers::RAGDOLL, true},  // a blow on a limb
      {Layers::SELFWEAPON, Layers::CORPSE, true},   // blows still reach the dead
      {Layers::SELFWEAPON, Layers::SELFWEAPON, false},
      {Layers::RAGDOLL, Layers::RAGDOLL, true},  // bodies of two soldiers push each other
      {Layers::PLAYER, Layers::RAGDOLL, false},  // a unit's body and its own ragdoll overlap
      {Layers::PLAYER, Layers::GROUND, true},
      {Layers::CORPSE, Layers::GROUND, true},
      {Layers::CORPSE, Layers::RAGDOLL, false},  // the living walk through the dead
      {Layers::CORPSE, Layers::CORPSE, false},
      {Layers::DEAD, Layers::PLAYER, true},  // a dead zone catches a unit's body
      {Layers::DEAD, Layers::RAGDOLL, false},
      {Layers::DEAD, Layers::GROUND, false},
      {Layers::SHIELD, Layers::RAGDOLL, false},
      {Layers::LINE, Layers::GROUND, false},
  };
  for (const LayerPair& p : pairs) {
    EXPECT_EQ(!zen::Physics::GetIgnoreLayerCollision(p.a, p.b), p.meet) << p.a << " with " << p.b;
    EXPECT_EQ(!zen::Physics::GetIgnoreLayerCollision(p.b, p.a), p.meet) << p.b << " with " << p.a;
  }
  zen::Physics::ResetLayerCollisions();
}

}  // namespace
