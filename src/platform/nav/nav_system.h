// NavSystem: the navigation of one world. It owns the baked surface and the crowd of agents,
// moves every agent once per frame after Update, and forgets the surface when the scene unloads.
#pragma once

#include <memory>

#include "platform/nav/nav_build_input.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/scene/world.h"

namespace zen {

class NavMeshAgent;

/// How the crowd trades avoidance quality for time.
struct NavCrowdSettings {
  /// Agents the crowd holds before it grows (growing re-places every agent).
  int maxAgents = 512;
  /// Each agent plans its avoidance every this many updates, in turn with the others, so the cost
  /// is spread evenly; between, it steers straight along its path and collisions still separate it.
  int avoidanceInterval = 2;
  /// 0 (coarse, cheap) to 3 (fine, dear) velocity sampling.
  int avoidanceQuality = 1;
  /// Neighbours are looked for within this many agent radii.
  float neighbourRangeRadii = 4;
};

class NavSystem : public Subsystem {
 public:
  NavSystem();
  ~NavSystem() override;

  /// Agents move after Update, so destinations set in Update count the same frame and LateUpdate
  /// (cameras) and the next fixed steps (bodies following agents) see the new positions.
  void AfterUpdate() override;
  void SceneUnloading() override;

  /// Bakes a surface and puts it in place of the current one; agents move over to it at their
  /// positions and keep their destinations. On failure the current surface stays.
  bool Bake(const NavBuildInput& input, const NavBuildSettings& settings = {});
  /// Drops the surface and the crowd; agents wait off the surface for the next bake.
  void Clear();
  /// The current surface, or nullptr.
  const NavMeshData* navMesh() const;

  const NavCrowdSettings& crowdSettings() const;
  /// Takes effect at once (the crowd is rebuilt).
  void SetCrowdSettings(const NavCrowdSettings& s);

  /// Moves every agent by `dt` seconds; AfterUpdate calls it with the frame time.
  void Step(float dt);

  /// Enabled agents (on the surface or waiting for it).
  int agentCount() const;

  // Used by NavMeshAgent.
  void Register(NavMeshAgent& a);
  void Unregister(NavMeshAgent& a);
  bool RequestDestination(NavMeshAgent& a, const Vec3& target);
  void ResetPath(NavMeshAgent& a);
  void ApplyStopped(NavMeshAgent& a);
  bool Warp(NavMeshAgent& a, const Vec3& position);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zen
