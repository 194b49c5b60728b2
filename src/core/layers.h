// Physics layer numbers of the game's objects and the tag of projectile-blocking objects.
// The numbers index the engine's layer table, which the project configures with the same numbering.
#pragma once

/// Physics layers 8 to 21 and the katana tag.
struct Layers {
  /// Unit bodies.
  static constexpr int PLAYER = 8;
  /// Ragdoll body parts.
  static constexpr int RAGDOLL = 9;
  static constexpr int PLAYER_1 = 10;
  static constexpr int PLAYER_2 = 11;
  static constexpr int POISON = 12;
  static constexpr int PLAYER_4 = 13;
  /// The battlefield ground; thrown spears, stones and poison flasks react to it.
  static constexpr int GROUND = 14;
  static constexpr int ARROW = 15;
  /// Reserved: no object is put on it. Both sides' ragdoll parts share RAGDOLL; who is an enemy is
  /// told by the units (HitCollider::AreEnemies), not by a layer. Kept so the numbering matches
  /// the layer table.
  static constexpr int OPPRAGDOLL = 16;
  /// Dead zones: a unit touching one during the battle dies.
  static constexpr int DEAD = 17;
  static constexpr int SELFWEAPON = 18;
  /// Shields: arrows and spears that hit one are stopped.
  static constexpr int SHIELD = 19;
  static constexpr int LINE = 20;
  /// Ragdolls of the dead: they rest on the ground and take blows, and the living walk through
  /// them, so a battlefield strewn with bodies costs nothing once they lie still.
  static constexpr int CORPSE = 21;

  /// Objects with this tag block projectiles.
  static constexpr const char* KATANA_TAG = "Katana";
};
