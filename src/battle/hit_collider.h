// HitCollider: marks a body part of a unit. Weapons and projectiles look it up on whatever they
// touch to find the unit behind it; it kills its unit when the body touches a dead zone during the
// battle, and lets the body of a striking unit hurt an enemy body it collides with.
//
// It also holds the hit rules every weapon shares: the enemy test and the knock-back direction.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"

namespace zen {
class Collider;
class GameObject;
class MessageTable;
struct Collision;
}  // namespace zen

class PlayerView;

/// On the unit's body trigger and on every muscle of its ragdoll.
class HitCollider : public zen::Behaviour {
 public:
  /// Push of a body strike and the life it takes.
  static constexpr float BODY_FORCE = 500;
  static constexpr int BODY_DAMAGE = 70;
  /// Seconds until the guard `isHit` falls again after a body strike.
  static constexpr float REARM_SECONDS = 2;

  static void RegisterMessages(zen::MessageTable& t);

  /// The unit this body part belongs to.
  zen::Ref<PlayerView> playerView;
  /// One-hit guard of the body strike: set by a strike, cleared by SetToNotHit.
  bool isHit = false;
  /// Whether this part's collisions strike (false: it is only struck, as the stand-in of a
  /// ragdoll out of the physics world, which no soldier swings with).
  bool strikes = true;

  /// Body strike: hurts the enemy unit behind the other body while this unit's window is open.
  void OnCollisionEnter(zen::Collision& collision);
  /// Dead zone: during the battle, a living unit touching layer DEAD dies.
  void OnTriggerEnter(zen::Collider& other);
  /// Waits REARM_SECONDS, then `isHit` := false.
  zen::Routine SetToNotHit();

  /// The HitCollider on `go`, or nullptr.
  static HitCollider* Of(zen::GameObject& go);
  /// Exactly one of the two units is the player's.
  static bool AreEnemies(const PlayerView& a, const PlayerView& b);
  /// The usual knock-back: normalised direction from the striker's target root to the struck
  /// unit's, with y replaced by a uniform random number in [minY, maxY] (not normalised again).
  static zen::Vec3 KnockBackDirection(const PlayerView& striker, const PlayerView& struck, float minY,
                                      float maxY);
  /// Adds a HitCollider for `unit` to `part` (or returns the one there).
  static HitCollider* AttachTo(zen::GameObject& part, PlayerView& unit);
};
