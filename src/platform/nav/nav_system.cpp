/*
 * Runs one crowd simulation over the baked surface and keeps enabled agents in step with it. An
 * agent is registered while enabled and, separately, holds a crowd slot while on the surface;
 * losing the slot keeps its destination, so placing it again replans. Step places waiting agents,
 * takes in moved transforms and changed settings, advances the crowd, then reads the results back.
 * A bake, a settings change or a full crowd rebuilds the crowd and hands out new slots. Crowd
 * positions are at mesh height, so the lift is subtracted before agents see them.
 */
#include "platform/nav/nav_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/nav/internal/nav_backend.h"
#include "platform/nav/internal/nav_mesh_data_impl.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"

namespace zen {
namespace {

// Larger accelerations change nothing within a frame and risk overflow in the crowd's integration.
constexpr float kMaxAcceleration = 1e6f;
// The crowd slows agents to a crawl at the goal; closer than this counts as there.
constexpr float kArrived = 0.02f;
// Half size of the fallback search box. With no surface inside it, placing an agent or setting its
// destination fails with a warning.
constexpr float kFarSearch = 100.f;

using internal::NavAgentParams;
using internal::NavAgentState;
using internal::NavBackendCrowd;
using internal::NavPolyRef;

// Planning can span several updates, and an agent counts as waiting in any of these three states.
bool IsPending(int state) {
  return state == internal::kTargetRequesting || state == internal::kTargetWaitingForQueue ||
         state == internal::kTargetWaitingForPath;
}

Vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

float Dist(const float* a, const float* b) {
  const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

struct NavSystem::Impl {
  std::unique_ptr<NavMeshData> mesh;
  std::unique_ptr<NavBackendCrowd> crowd;
  int capacity = 0;
  int placed = 0;
  NavCrowdSettings settings;
  std::vector<NavMeshAgent*> agents;  // enabled agents, on the surface or not
  std::vector<NavMeshAgent*> bySlot;  // crowd index -> agent
  uint64_t updates = 0;
  NavAgentState read;  // scratch of ReadBack

  float lift() const { return mesh ? mesh->surfaceLift() : 0.f; }

  NavAgentParams Params(const NavMeshAgent& a) const {
    NavAgentParams p;
    p.radius = a.radius_;
    p.height = a.height_;
    p.maxAcceleration = std::min(a.acceleration_, kMaxAcceleration);
    p.maxSpeed = a.speed_;
    p.collisionQueryRange = a.radius_ * settings.neighbourRangeRadii;
    p.pathOptimizationRange = a.radius_ * 30.f;
    p.separationWeight = 2.f;
    p.updateFlags = internal::kCrowdAnticipateTurns | internal::kCrowdOptimizeTopo |
                    internal::kCrowdObstacleAvoidance | internal::kCrowdSeparation;
    // The value selects one of the four presets set up in Rebuild. Without the clamp, -1 would
    // become 255 in the cast.
    p.obstacleAvoidanceType = (unsigned char)std::clamp(settings.avoidanceQuality, 0, 3);
    return p;
  }

  // Nearest surface point (Detour space): first near the point, then anywhere within reach.
  NavPolyRef Nearest(const Vec3& p, float radius, float height, Vec3& out) const {
    // The small box keeps the usual case cheap; the wide search runs only when it finds nothing. A
    // radius of 0.5 and height of 2 look 1 unit sideways and 2 units vertically first.
    const internal::NavMeshDataImpl& m = mesh->impl();
    if (NavPolyRef r = m.Nearest(p, std::max(1.f, radius * 2), std::max(2.f, height), out)) return r;
    return m.Nearest(p, kFarSearch, kFarSearch, out);
  }

  // With updatePosition off, the transform belongs to game code and may be elsewhere, so once an
  // agent has been placed its simulated position is the one to resume from.
  Vec3 Source(const NavMeshAgent& a) const {
    return a.updatePosition || !a.placedOnce_ ? a.transform().position() : a.nextPosition_;
  }

  // Records the position and version after writing, so that Step can tell game code's later moves
  // from the system's own.
  void WriteTransform(NavMeshAgent& a) {
    Transform& t = a.transform();
    if (a.updatePosition) t.SetPosition(a.nextPosition_);
    a.lastWritten_ = t.position();
    a.lastVersion_ = t.changeVersion();
  }

  // Leaves wantsPath_ and destination_ alone, which is what lets a following Place continue the
  // journey.
  void Remove(NavMeshAgent& a) {
    if (a.slot_ < 0) return;
    if (crowd) crowd->RemoveAgent(a.slot_);
    bySlot[size_t(a.slot_)] = nullptr;
    a.slot_ = -1;
    a.velocity_ = {};
    --placed;
  }

  // Gives the agent a slot at the nearest surface point. On success it moves the transform there
  // and requests any kept destination again; on failure the agent stays registered without a slot.
  bool Place(NavMeshAgent& a, const Vec3& from) {
    if (!crowd) return false;
    if (placed >= capacity) {
      Rebuild(capacity * 2);  // places every agent, this one included
      return a.slot_ >= 0;
    }
    Vec3 q;
    if (!Nearest(from, a.radius_, a.height_, q)) {
      // Warns once per run of failures, since Step may try again whenever the transform changes.
      if (!a.placeFailed_)
        Log::Warningf("NavMeshAgent '%s': no navigation surface near (%.2f, %.2f, %.2f)", a.name().c_str(),
                      from.x, from.y, from.z);
      a.placeFailed_ = true;
      a.placeFailedVersion_ = a.transform().changeVersion();
      return false;
    }
    const NavAgentParams params = Params(a);
    const float pos[3] = {q.x, q.y, q.z};
    const int idx = crowd->AddAgent(pos, params);
    if (idx < 0) return false;
    a.slot_ = idx;
    bySlot[size_t(idx)] = &a;
    ++placed;
    a.placeFailed_ = false;
    a.placedOnce_ = true;
    a.paramsDirty_ = false;
    a.velocity_ = {};
    a.nextPosition_ = {q.x, q.y - lift(), q.z};
    WriteTransform(a);
    if (a.wantsPath_) Request(a, a.destination_);
    return true;
  }

  bool Request(NavMeshAgent& a, const Vec3& target) {
    // Stored before the slot check so that an agent without a slot keeps its goal, which Place
    // requests later. wantsPath_ stays set after success too, so a rebuild or warp replans.
    a.destination_ = target;
    a.wantsPath_ = true;
    a.arrived_ = false;
    if (a.slot_ < 0) return false;
    Vec3 q;
    const NavPolyRef ref = Nearest(target, a.radius_, a.height_, q);
    if (!ref) {
      Log::Warningf("NavMeshAgent '%s': no navigation surface near the destination (%.2f, %.2f, %.2f)",
                    a.name().c_str(), target.x, target.y, target.z);
      a.wantsPath_ = a.hasPath_ = a.pathPending_ = false;
      a.pathStatus_ = NavMeshPathStatus::PathInvalid;
      a.remainingDistance_ = 0;
      return false;
    }
    // The agent sees the goal at ground height, while the crowd is given the unshifted mesh point.
    a.destination_ = {q.x, q.y - lift(), q.z};
    const float pos[3] = {q.x, q.y, q.z};
    crowd->RequestMoveTarget(a.slot_, ref, pos);
    a.hasPath_ = a.pathPending_ = true;
    a.remainingDistance_ = std::numeric_limits<float>::infinity();
    // The new target would set a stopped agent walking, so it is held again at once; resuming
    // requests the destination anew.
    if (a.isStopped_) Hold(a);
    return true;
  }

  void Hold(NavMeshAgent& a) {
    const float zero[3] = {0, 0, 0};
    crowd->RequestMoveVelocity(a.slot_, zero);
  }

  // Slots belong to the old crowd, so they are all cleared before it goes. With a mesh, every
  // registered agent is then placed again; without one, agents keep their destinations and wait
  // for the next bake.
  void Rebuild(int newCapacity) {
    for (NavMeshAgent* a : agents) {
      a->slot_ = -1;
      a->velocity_ = {};
    }
    placed = 0;
    crowd.reset();
    capacity = 0;
    bySlot.clear();
    if (!mesh) return;
    const NavBuildSettings& bs = mesh->settings();
    capacity = std::max(newCapacity, 16);
    crowd = NavBackendCrowd::Create(capacity, std::max(bs.agentRadius, 0.3f), *mesh->impl().mesh);
    if (!crowd) {
      Log::Error("NavSystem: the crowd could not be created");
      capacity = 0;
      return;
    }
    // Coarse to fine velocity sampling: (divisions, rings, depth).
    static const unsigned char kQuality[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int q = 0; q < 4; ++q) crowd->SetAvoidance(q, 0.5f, kQuality[q][0], kQuality[q][1], kQuality[q][2]);
    bySlot.assign(size_t(capacity), nullptr);
    for (size_t i = 0; i < agents.size(); ++i) {
      NavMeshAgent& a = *agents[i];
      // A new surface may cover ground where placement failed before, so the earlier failure no
      // longer counts.
      a.placeFailed_ = false;
      Place(a, Source(a));
    }
  }

  void ReadBack(NavMeshAgent& a, float dt) {
    NavAgentState& ag = read;
    crowd->Read(a.slot_, ag);
    a.nextPosition_ = {ag.npos[0], ag.npos[1] - lift(), ag.npos[2]};
    a.velocity_ = ToVec(ag.vel);
    a.pathPending_ = a.hasPath_ && IsPending(ag.targetState);
    if (a.hasPath_) {
      if (ag.targetState == internal::kTargetFailed) {
        a.hasPath_ = a.wantsPath_ = false;
        a.pathStatus_ = NavMeshPathStatus::PathInvalid;
        a.remainingDistance_ = 0;
      } else if (a.pathPending_) {
        a.remainingDistance_ = std::numeric_limits<float>::infinity();
      } else if (ag.targetState == internal::kTargetValid) {
        a.pathStatus_ = ag.partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
        a.remainingDistance_ = RemainingAlongCorners(ag);
      } else {
        // A held agent follows a zero velocity instead of a path, so the straight distance to the
        // goal stands in for the path length.
        a.remainingDistance_ = Distance(a.nextPosition_, a.destination_);
      }
      if (!a.isStopped_ && !a.pathPending_) {
        const float stop = std::max(a.stoppingDistance, kArrived);
        // Hold early enough to brake to a stand at the stopping distance.
        const float braking = a.velocity_.SqrLength() / (2 * std::max(ag.maxAcceleration, 1e-3f));
        if (!a.arrived_ && ag.targetState == internal::kTargetValid &&
            a.remainingDistance_ <= stop + braking) {
          Hold(a);
          a.arrived_ = true;
        } else if (a.arrived_ && a.velocity_.SqrLength() < 0.01f &&
                   a.remainingDistance_ > stop + std::max(0.1f, a.radius_ * 0.5f)) {
          Request(a, a.destination_);  // came to a stand pushed away from the goal: walk back
        }
      }
    }
    if (a.updateRotation) {
      const Vec3 flat{a.velocity_.x, 0, a.velocity_.z};
      // Below 0.01 units per second the direction is mostly noise, so the agent keeps its heading.
      if (flat.SqrLength() > 1e-4f) {
        Transform& t = a.transform();
        t.SetRotation(RotateTowards(t.rotation(), Quat::LookRotation(flat), a.angularSpeed * dt));
      }
    }
    // Comes after the turn so that the recorded version includes it; otherwise the next Step would
    // see the rotation as an outside change.
    WriteTransform(a);
  }

  static float RemainingAlongCorners(const NavAgentState& ag) {
    // Sums the legs from the agent through the known corners. The straight final leg makes the
    // result a lower bound when more corners lie ahead.
    float d = 0;
    const float* prev = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
      const float* c = &ag.cornerVerts[i * 3];
      d += Dist(prev, c);
      prev = c;
    }
    // The crowd keeps only the next few corners; beyond them count the straight line.
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & internal::kStraightPathEnd))
      d += Dist(prev, ag.targetPos);
    return d;
  }
};

NavSystem::NavSystem() : impl_(std::make_unique<Impl>()) { impl_->agents.reserve(512); }
// Agents may outlive the system, so their links are cut here and a later OnDisable finds nothing
// to unregister from.
NavSystem::~NavSystem() {
  for (NavMeshAgent* a : impl_->agents) {
    a->slot_ = a->registry_ = -1;
    a->system_ = nullptr;
  }
}

void NavSystem::AfterUpdate() { Step(Time::deltaTime()); }
void NavSystem::SceneUnloading() { Clear(); }

bool NavSystem::Bake(const NavBuildInput& input, const NavBuildSettings& settings) {
  // Baked into a local first, so a failure leaves the current surface and crowd running.
  std::unique_ptr<NavMeshData> mesh = NavMeshData::Bake(input, settings);
  if (!mesh) return false;
  impl_->mesh = std::move(mesh);
  // Room for twice the registered agents puts off the rebuild a full crowd would need: 300 agents
  // get at least 600 slots.
  impl_->Rebuild(std::max(impl_->settings.maxAgents, int(impl_->agents.size()) * 2));
  return true;
}

void NavSystem::Clear() {
  impl_->mesh.reset();
  impl_->Rebuild(0);
}

const NavMeshData* NavSystem::navMesh() const { return impl_->mesh.get(); }
const NavCrowdSettings& NavSystem::crowdSettings() const { return impl_->settings; }

void NavSystem::SetCrowdSettings(const NavCrowdSettings& s) {
  impl_->settings = s;
  impl_->settings.avoidanceInterval = std::max(1, s.avoidanceInterval);
  // Rebuilding applies the new settings to every agent, and taking the larger capacity means this
  // call never shrinks the crowd.
  if (impl_->mesh) impl_->Rebuild(std::max(s.maxAgents, impl_->capacity));
}

int NavSystem::agentCount() const { return int(impl_->agents.size()); }

void NavSystem::Step(float dt) {
  Impl& m = *impl_;
  // Zero, negative and NaN time steps are all skipped.
  if (!m.crowd || !(dt > 0)) return;
  ++m.updates;
  const uint64_t interval = uint64_t(std::max(1, m.settings.avoidanceInterval));
  for (size_t i = 0; i < m.agents.size(); ++i) {
    NavMeshAgent& a = *m.agents[i];
    Transform& t = a.transform();
    if (a.slot_ < 0) {
      // A failed agent is tried again only after its transform changes, which avoids a wide search
      // for it on every update.
      if (!a.placeFailed_ || t.changeVersion() != a.placeFailedVersion_) m.Place(a, m.Source(a));
      continue;
    }
    // Game code moved the transform: put the agent where it was put.
    if (a.updatePosition && t.changeVersion() != a.lastVersion_) {
      const Vec3 p = t.position();
      // The version also changes on a turn, so the position decides: only a shift of more than
      // 0.0001 units counts as a move, and anything less just records the new version.
      if ((p - a.lastWritten_).SqrLength() > 1e-8f) {
        m.Remove(a);
        if (!m.Place(a, p)) continue;
      } else {
        a.lastVersion_ = t.changeVersion();
      }
    }
    if (a.paramsDirty_) {
      m.crowd->UpdateParams(a.slot_, m.Params(a));
      a.paramsDirty_ = false;
    }
    // Staggers the costly avoidance sampling by slot. With an interval of 4, slot 0 samples on
    // updates 4 and 8, and slot 1 on updates 3 and 7.
    m.crowd->SetAvoidanceOn(a.slot_, interval <= 1 || (uint64_t(a.slot_) + m.updates) % interval == 0);
  }
  m.crowd->Update(dt);
  for (size_t i = 0; i < m.agents.size(); ++i)
    if (m.agents[i]->slot_ >= 0) m.ReadBack(*m.agents[i], dt);
}

void NavSystem::Register(NavMeshAgent& a) {
  // Registering twice would list the agent twice, so a second call does nothing.
  if (a.registry_ >= 0) return;
  a.system_ = this;
  a.registry_ = int(impl_->agents.size());
  impl_->agents.push_back(&a);
  a.placeFailed_ = false;
  impl_->Place(a, impl_->Source(a));
}

void NavSystem::Unregister(NavMeshAgent& a) {
  if (a.registry_ < 0) return;
  impl_->Remove(a);
  auto& v = impl_->agents;
  const size_t i = size_t(a.registry_);
  // Moves the last agent into the gap, so removal needs no shifting but changes the order.
  // Clearing a.registry_ must come afterwards, because when the agent is itself the last entry the
  // line below sets its index again.
  v[i] = v.back();
  v[i]->registry_ = int(i);
  v.pop_back();
  a.registry_ = -1;
  a.hasPath_ = a.wantsPath_ = a.pathPending_ = a.arrived_ = false;
  a.remainingDistance_ = 0;
  a.velocity_ = {};
}

bool NavSystem::RequestDestination(NavMeshAgent& a, const Vec3& target) { return impl_->Request(a, target); }

void NavSystem::ResetPath(NavMeshAgent& a) {
  a.hasPath_ = a.wantsPath_ = a.pathPending_ = a.arrived_ = false;
  a.remainingDistance_ = 0;
  a.pathStatus_ = NavMeshPathStatus::PathInvalid;
  // Drops the target altogether, unlike Hold, which keeps the agent's path flags for resuming.
  if (a.slot_ >= 0) impl_->crowd->ResetMoveTarget(a.slot_);
}

void NavSystem::ApplyStopped(NavMeshAgent& a) {
  if (a.slot_ < 0) return;
  if (a.isStopped_)
    impl_->Hold(a);
  else if (a.hasPath_ && !a.arrived_)
    impl_->Request(a, a.destination_);
}

bool NavSystem::Warp(NavMeshAgent& a, const Vec3& position) {
  if (!impl_->crowd) {
    Log::Warningf("NavMeshAgent '%s': Warp without a navigation surface", a.name().c_str());
    return false;
  }
  // The old slot is given up first, so a failed placement leaves the agent off the surface. On
  // success, Place requests a kept destination from the new position.
  impl_->Remove(a);
  a.placeFailed_ = false;
  return impl_->Place(a, position);
}

}  // namespace zen
