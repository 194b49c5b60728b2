// Physics: project-wide settings (layer collision matrix, gravity) and scene queries (ray casts,
// overlaps) against the current world's physics.
#pragma once

#include <vector>

#include "platform/physics/physics_types.h"

namespace zen {

class Physics {
 public:
  /// Every layer except layer 2 ("Ignore Raycast").
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);
  static constexpr int kAllLayers = -1;
  /// Longest ray a query traces; longer (or infinite) distances are clamped to it.
  static constexpr float kMaxRayDistance = 10000.f;

  /// Whether colliders on layers a and b stop colliding (symmetric). Applies from the next step.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  /// Bit mask of the layers that collide with `layer`.
  static int GetLayerCollisionMask(int layer);
  /// Every pair collides again.
  static void ResetLayerCollisions();
  /// Stops (or restores) contacts between two particular colliders.
  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);

  /// A collision group id not handed out before in this process (for Rigidbody::SetCollisionGroup).
  static int NewCollisionGroup();
  /// Whether the bodies of `group` collide with each other in the current world (true by default).
  /// Switching is cheap: pairs between members are dropped (their contacts end at once) or
  /// restored without rebuilding any body.
  static void SetGroupSelfCollision(int group, bool collide);
  static bool GetGroupSelfCollision(int group);

  /// Default for QueryTriggerInteraction::UseGlobal: false, queries skip triggers unless asked.
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  /// Gravity of the current world (0, -9.81, 0 by default).
  static Vec3 gravity();
  static void SetGravity(const Vec3& g);

  /// Closest hit along the ray, on layers in `layerMask`.
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = kMaxRayDistance, int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kMaxRayDistance,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kMaxRayDistance,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  /// Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance = kMaxRayDistance,
                                            int layerMask = kDefaultRaycastLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  /// Closest hit of a sphere swept along the ray.
  static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance = kMaxRayDistance, int layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  /// Colliders touching or inside the sphere, ordered by creation.
  static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = kAllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  /// As OverlapSphere, into `out` (cleared first); returns the count. Allocates nothing once `out` is large
  /// enough.
  static int OverlapSphereNonAlloc(const Vec3& center, float radius, std::vector<Collider*>& out,
                                   int layerMask = kAllLayers,
                                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  /// Version of the layer matrix; increments on every change (used by physics worlds).
  static uint32_t layerMatrixVersion();
};

}  // namespace zen
