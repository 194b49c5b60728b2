// ProjectilePool: arrows, spears, stones and flasks come from one pool of the battle and go back to
// it when they are spent, so a steady battle creates none. PoolReturn, on every pooled projectile,
// sends it back once it has lain spent for a while or has left the battlefield.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

class ObjectPool;

class ProjectilePool {
 public:
  /// Projectiles farther than this from the field's centre (or below FLOOR_Y) have left the field.
  static constexpr float FIELD_HALF_SIZE = 80;
  static constexpr float FLOOR_Y = -5;

  /// The battle's projectile pool, made on first use in the current world.
  static ObjectPool* Get();
  /// An idle instance of `prefab` (inactive, under the pool): the caller places and activates it.
  static zen::GameObject* Take(const zen::GameObject& prefab);
  /// Sends `instance` back: inactive, under the pool again. Objects the pool never made are left alone.
  static void Return(zen::GameObject& instance);
  /// Makes `count` idle instances of `prefab` now. Each shooter reserves what it has in its hands,
  /// in flight and lying at once, so the pool has grown before the first shots, not during them.
  static void Reserve(const zen::GameObject& prefab, int count);
  /// What one shooter of each kind keeps in use at most: held, flying, stuck or lying.
  static constexpr int ARROWS_PER_ARCHER = 4, BALLOONS_PER_ARCHER = 2, SPEARS_PER_THROWER = 4,
                       STONES_PER_THROWER = 4, FLASKS_PER_THROWER = 5, CLOUDS_PER_THROWER = 2;
};

/// On a pooled projectile's root: returns it to the pool `seconds` after Arm, or at once when it
/// leaves the field.
class PoolReturn : public zen::Behaviour {
 public:
  /// Countdown in seconds; negative while not armed.
  float remaining = -1;

  /// Returns the projectile `seconds` from now (a later Arm replaces an earlier one).
  void Arm(float seconds) { remaining = seconds; }
  void OnEnable() override { remaining = -1; }
  void Update() override;
};
