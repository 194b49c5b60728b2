// ArrowColliderView: an arrow. Nocked on a bow it waits; shot, it flies on a fixed one-second arc
// to a jittered point at the chest of where the shooter's enemy will be, hurts the first enemy body it meets
// and sticks in it, sticks in a shield, is turned aside by a katana, or is spent at the end of its arc and
// drops. A balloon arrow also ties a balloon to the unit it strikes (AirTarget lifts a dead one).
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {
class BoxCollider;
class Collider;
class GameObject;
class MessageTable;
class Rigidbody;
class TrailRenderer;
class Transform;
}  // namespace zen

class KinematicVelocity;
class PlayerView;

/// On the arrow's root object (a kinematic body with a trigger box).
class ArrowColliderView : public zen::Behaviour {
 public:
  /// Flight of the arc of a shot FULL_FLIGHT m long or longer: its height above the straight line
  /// and its time. A nearer shot flies for less, as fast, on a lower arc: an arrow loosed at an
  /// enemy at the bow does not hang a second in the air between them.
  static constexpr float JUMP_POWER = 1;
  static constexpr float FLIGHT_SECONDS = 1;
  static constexpr float FULL_FLIGHT = 12;
  static constexpr float SHORTEST_FLIGHT_SECONDS = 0.2f;
  /// Speed given to a spent arrow along its flight, so it flies on and drops.
  static constexpr float SPENT_IMPULSE = 15;
  static constexpr float FORCE = 400;
  static constexpr int DAMAGE = 90;
  static constexpr int BALLOON_DAMAGE = 150;
  /// A spent or stuck arrow goes back to the pool after this many seconds.
  static constexpr float SPENT_SECONDS = 4;
  /// Jitter of the aim about the enemy's chest, sideways across the line of fire and up or down
  /// (m): an arrow that misses misses by about a body's width. A balloon archer of the player
  /// aims closer still.
  static constexpr float SPREAD_SIDEWAYS = 0.35f, SPREAD_UP = 0.3f;
  static constexpr float BALLOON_SPREAD = 0.4f;
  /// Aim height on a unit's body, as a share of its height.
  static constexpr float CHEST = 0.6f;
  /// A unit that comes on is led no closer to the shooter than this (m): it stops about there to
  /// strike.
  static constexpr float LEAD_CLOSEST = 2;

  static void RegisterMessages(zen::MessageTable& t);

  /// The shooter, set at the shot.
  zen::Ref<PlayerView> playerView;
  zen::Ref<KinematicVelocity> velocity;
  zen::Ref<zen::TrailRenderer> trailRenderer;
  zen::Ref<zen::BoxCollider> boxCollider;
  /// Shot (facing follows the flight) and shot (hits count).
  bool isShooted = false, shoted = false;
  /// Spent: no more hits, no more facing.
  bool dead = false;
  /// Stopped by a katana or a shield.
  bool isBlocked = false;
  bool isBalloonArrow = false;
  /// The balloon a balloon arrow ties to what it strikes.
  zen::Ref<zen::GameObject> ballonObjPrefab;

  void Awake() override;
  /// Ready to be nocked again (a pooled arrow is reused).
  void OnEnable() override;
  /// The arc, advanced in the physics step so contacts see where the arrow is.
  void FixedUpdate() override;
  /// Turns the arrow along its flight.
  void LateUpdate() override;

  /// Shoots at a jittered point at the chest of where the shooter's engaged enemy will be when
  /// the arc comes down.
  void Shoot(PlayerView& shooter);
  /// Where `enemy`'s chest will be in `seconds`, walking on as it walks now (a unit knocked over
  /// or standing is not led), but never led closer to `shooter` than LEAD_CLOSEST; a unit in the
  /// air is aimed at on the ground under it, where it comes down.
  static zen::Vec3 LeadPoint(const PlayerView& shooter, const PlayerView& enemy, float seconds);
  /// The shot itself, at `aimPoint`.
  void ShootAt(PlayerView& shooter, const zen::Vec3& aimPoint);
  /// How long an arc from `from` to `to` flies.
  static float FlightSeconds(const zen::Vec3& from, const zen::Vec3& to);
  /// Kills the flight and hangs the arrow on `t`, keeping its world pose; a balloon arrow ties its
  /// balloon to the enemy unit there.
  void Stick(zen::Transform& t);
  /// Spent: no more hits; the trail goes.
  void DeadArrow();
  void OnTriggerEnter(zen::Collider& other);

  /// Whether the arc is still flying.
  bool isFlying() const { return flying_; }

 private:
  void EndOfArc();
  /// The front end of the arrow's box, in the world.
  zen::Vec3 Tip() const;
  /// A shield the tip crossed since the last physics step, or none.
  zen::Collider* ShieldOnPath() const;
  zen::Rigidbody* Body();
  bool flying_ = false;
  float flightTime_ = 0;
  float flightSeconds_ = FLIGHT_SECONDS;
  zen::Vec3 from_, to_, lastTip_;
};
