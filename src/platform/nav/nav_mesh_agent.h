// NavMeshAgent: a walker on the navigation surface. It plans a path to its destination, avoids the
// other agents and moves its transform along the path (the unit's body follows that transform).
#pragma once

#include <cstdint>

#include "platform/nav/nav_mesh_data.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace zen {

class NavSystem;

class NavMeshAgent : public Component {
 public:
  NavMeshAgent() = default;
  /// Copies the settings only; the clone is placed on the surface when it is enabled.
  NavMeshAgent(const NavMeshAgent& o);

  void OnEnable() override;
  void OnDisable() override;

  // Settings.
  /// Top speed, world units per second.
  float speed() const { return speed_; }
  void SetSpeed(float v);
  /// Units per second squared; a huge value reaches the speed at once.
  float acceleration() const { return acceleration_; }
  void SetAcceleration(float v);
  /// Degrees per second at which the transform turns to face its velocity.
  float angularSpeed = 120;
  /// The agent stops when its remaining distance is at most this.
  float stoppingDistance = 0;
  float radius() const { return radius_; }
  void SetRadius(float v);
  float height() const { return height_; }
  void SetHeight(float v);
  /// When true the agent writes its transform's position every update; when false only
  /// nextPosition() moves and game code places the transform.
  bool updatePosition = true;
  /// When true the agent turns its transform (about y) to face its velocity.
  bool updateRotation = true;

  // Path.
  /// Plans a path to the surface point nearest `target`. False when the agent is not on the surface
  /// (the destination is kept and planned once it is placed) or the target has no surface near it.
  bool SetDestination(const Vec3& target);
  /// The destination on the surface (the requested point until it has been placed).
  Vec3 destination() const { return destination_; }
  /// Forgets the path; the agent stops where it is.
  void ResetPath();
  /// Stops or resumes moving along the current path, keeping it.
  bool isStopped() const { return isStopped_; }
  void SetIsStopped(bool stopped);
  bool hasPath() const { return hasPath_; }
  bool pathPending() const { return pathPending_; }
  NavMeshPathStatus pathStatus() const { return pathStatus_; }
  /// Distance left along the path; infinity while the path is being planned, 0 without a path.
  float remainingDistance() const { return remainingDistance_; }

  // Motion.
  /// Moves the agent to the surface point nearest `position` at once, keeping its destination.
  bool Warp(const Vec3& position);
  Vec3 velocity() const { return velocity_; }
  /// The agent's simulated position on the ground.
  Vec3 nextPosition() const { return nextPosition_; }
  bool isOnNavMesh() const { return slot_ >= 0; }

 private:
  friend class NavSystem;
  void MarkParamsDirty();

  float speed_ = 3.5f;
  float acceleration_ = 8;
  float radius_ = 0.5f;
  float height_ = 2;

  Vec3 destination_;
  Vec3 velocity_;
  Vec3 nextPosition_;
  Vec3 lastWritten_;
  float remainingDistance_ = 0;
  NavMeshPathStatus pathStatus_ = NavMeshPathStatus::PathInvalid;
  bool hasPath_ = false;
  bool wantsPath_ = false;  // a destination waits for the agent to be placed
  bool pathPending_ = false;
  bool isStopped_ = false;
  bool arrived_ = false;  // held still within stoppingDistance
  bool paramsDirty_ = false;
  bool placeFailed_ = false;
  bool placedOnce_ = false;
  uint32_t lastVersion_ = 0;
  uint32_t placeFailedVersion_ = 0;
  int slot_ = -1;      // crowd agent index, -1 when off the surface
  int registry_ = -1;  // index in the system's agent list
  NavSystem* system_ = nullptr;
};

}  // namespace zen
