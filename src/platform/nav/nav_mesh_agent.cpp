/*
 * Keeps an agent's settings and path flags, and leaves planning and movement to the world's
 * NavSystem. Enabling registers the agent there and disabling removes it; a non-negative registry_
 * is what lets destination, stop and warp calls reach the system. Setters only raise a flag, which
 * the next Step turns into a crowd update.
 */
#include "platform/nav/nav_mesh_agent.h"

#include <algorithm>

#include "platform/nav/nav_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace zen {

// Slot, registry index, system pointer and path state keep their defaults, so a clone never claims
// the original's crowd slot.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& o)
    : Component(o),
      angularSpeed(o.angularSpeed),
      stoppingDistance(o.stoppingDistance),
      updatePosition(o.updatePosition),
      updateRotation(o.updateRotation),
      speed_(o.speed_),
      acceleration_(o.acceleration_),
      radius_(o.radius_),
      height_(o.height_),
      isStopped_(o.isStopped_) {}

void NavMeshAgent::OnEnable() {
  system_ = &gameObject().world().GetOrAddSubsystem<NavSystem>();
  system_->Register(*this);
}

void NavMeshAgent::OnDisable() {
  if (system_) system_->Unregister(*this);
}

void NavMeshAgent::MarkParamsDirty() { paramsDirty_ = true; }
void NavMeshAgent::SetSpeed(float v) {
  speed_ = std::max(0.f, v);
  MarkParamsDirty();
}
void NavMeshAgent::SetAcceleration(float v) {
  acceleration_ = std::max(0.f, v);
  MarkParamsDirty();
}
// The floor of 0.01 keeps the radius above zero, since the crowd's query ranges are multiples of
// it.
void NavMeshAgent::SetRadius(float v) {
  radius_ = std::max(0.01f, v);
  MarkParamsDirty();
}
void NavMeshAgent::SetHeight(float v) {
  height_ = std::max(0.01f, v);
  MarkParamsDirty();
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  if (!system_ || registry_ < 0) {
    Log::Warningf("NavMeshAgent '%s': SetDestination needs an enabled agent", name().c_str());
    return false;
  }
  return system_->RequestDestination(*this, target);
}

void NavMeshAgent::ResetPath() {
  if (system_ && registry_ >= 0) {
    system_->ResetPath(*this);
    return;
  }
  // Outside the registry there is no crowd target to drop, so clearing the flags is enough.
  hasPath_ = wantsPath_ = pathPending_ = arrived_ = false;
  remainingDistance_ = 0;
}

void NavMeshAgent::SetIsStopped(bool stopped) {
  if (isStopped_ == stopped) return;
  isStopped_ = stopped;
  if (system_ && registry_ >= 0) system_->ApplyStopped(*this);
}

bool NavMeshAgent::Warp(const Vec3& position) {
  if (!system_ || registry_ < 0) {
    Log::Warningf("NavMeshAgent '%s': Warp needs an enabled agent", name().c_str());
    return false;
  }
  return system_->Warp(*this, position);
}

}  // namespace zen
