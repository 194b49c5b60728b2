// The Recast/Detour calls the navigation module makes, behind one small interface with two builds:
// Detour linked in (desktop) and Recast/Detour's own wasm build driven through JavaScript (browser).
// Everything else (the bake's inputs, the surface lift, the agents' paths and arrival) is shared,
// so both builds decide the same way from the same numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zen::internal {

/// A polygon of the surface; 0 is none.
using NavPolyRef = uint32_t;

/// Recast's voxel settings, in its own units (cells for the integer fields).
struct NavBakeConfig {
  float cs = 0, ch = 0;
  float walkableSlopeAngle = 0;
  int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;
  int maxEdgeLen = 0;
  float maxSimplificationError = 0;
  int minRegionArea = 0, mergeRegionArea = 0;
  int maxVertsPerPoly = 0;
  float detailSampleDist = 0, detailSampleMaxError = 0;
  /// The agent's size in world units, stored with the Detour data.
  float agentHeight = 0, agentRadius = 0, agentClimb = 0;
};

/// A baked surface and its query object.
class NavBackendMesh {
 public:
  /// Rasterises the ground triangles (walkable by slope), then the blocking ones (never walkable),
  /// and builds the Detour surface. On failure `failedStep` names the step; an empty surface gives
  /// a mesh-less result with `polygons` 0 and no step.
  static std::unique_ptr<NavBackendMesh> Bake(const std::vector<float>& verts, const std::vector<int>& ground,
                                              const std::vector<int>& blocking, const NavBakeConfig& cfg,
                                              std::string& failedStep, int& polygons);
  ~NavBackendMesh();
  NavBackendMesh(const NavBackendMesh&) = delete;
  NavBackendMesh& operator=(const NavBackendMesh&) = delete;

  /// Nearest polygon within the box `center` +- `halfExtents`; 0 when none.
  NavPolyRef FindNearestPoly(const float center[3], const float halfExtents[3], float nearest[3]) const;
  /// Polygons from `startRef` towards `endRef` (ending nearest it when it is out of reach).
  bool FindPath(NavPolyRef startRef, NavPolyRef endRef, const float start[3], const float end[3],
                NavPolyRef* path, int* count, int maxPath) const;
  bool ClosestPointOnPoly(NavPolyRef ref, const float p[3], float closest[3]) const;
  /// Corner points of the corridor `path` from `start` to `end`.
  bool FindStraightPath(const float start[3], const float end[3], const NavPolyRef* path, int pathCount,
                        float* corners, int* cornerCount, int maxCorners) const;
  /// Walks from `start` towards `end`; `t` past 1 when nothing stops it.
  bool Raycast(NavPolyRef startRef, const float start[3], const float end[3], float* t, float normal[3],
               NavPolyRef* path, int* count, int maxPath) const;
  bool GetPolyHeight(NavPolyRef ref, const float p[3], float* height) const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  NavBackendMesh();
  std::unique_ptr<Impl> impl_;
};

// Crowd agent update flags and move-request states, as Detour numbers them.
constexpr unsigned char kCrowdAnticipateTurns = 1;
constexpr unsigned char kCrowdObstacleAvoidance = 2;
constexpr unsigned char kCrowdSeparation = 4;
constexpr unsigned char kCrowdOptimizeTopo = 16;
constexpr int kTargetNone = 0;
constexpr int kTargetFailed = 1;
constexpr int kTargetValid = 2;
constexpr int kTargetRequesting = 3;
constexpr int kTargetWaitingForQueue = 4;
constexpr int kTargetWaitingForPath = 5;
constexpr int kTargetVelocity = 6;
constexpr unsigned char kStraightPathEnd = 2;
constexpr int kMaxAgentCorners = 4;

struct NavAgentParams {
  float radius = 0, height = 0, maxAcceleration = 0, maxSpeed = 0;
  float collisionQueryRange = 0, pathOptimizationRange = 0, separationWeight = 0;
  unsigned char updateFlags = 0, obstacleAvoidanceType = 0;
};

/// What the crowd reports of one agent after an update.
struct NavAgentState {
  float npos[3] = {0, 0, 0};
  float vel[3] = {0, 0, 0};
  float targetPos[3] = {0, 0, 0};
  float cornerVerts[kMaxAgentCorners * 3] = {};
  unsigned char cornerFlags[kMaxAgentCorners] = {};
  int ncorners = 0;
  int targetState = kTargetNone;
  bool partial = false;
  float maxAcceleration = 0;
};

class NavBackendCrowd {
 public:
  /// nullptr when the crowd cannot be made.
  static std::unique_ptr<NavBackendCrowd> Create(int maxAgents, float maxAgentRadius,
                                                 const NavBackendMesh& mesh);
  ~NavBackendCrowd();
  NavBackendCrowd(const NavBackendCrowd&) = delete;
  NavBackendCrowd& operator=(const NavBackendCrowd&) = delete;

  /// Avoidance sampling of quality `index` (0..3); the other avoidance numbers stay Detour's.
  void SetAvoidance(int index, float velBias, int divs, int rings, int depth);
  /// The new agent's index, or -1.
  int AddAgent(const float pos[3], const NavAgentParams& p);
  void RemoveAgent(int idx);
  void UpdateParams(int idx, const NavAgentParams& p);
  void RequestMoveTarget(int idx, NavPolyRef ref, const float pos[3]);
  void RequestMoveVelocity(int idx, const float vel[3]);
  void ResetMoveTarget(int idx);
  /// Turns the agent's obstacle avoidance on or off for the next updates.
  void SetAvoidanceOn(int idx, bool on);
  void Update(float dt);
  /// The agent's state after the last update (or since it was added).
  void Read(int idx, NavAgentState& out) const;

  struct Impl;

 private:
  NavBackendCrowd();
  std::unique_ptr<Impl> impl_;
};

}  // namespace zen::internal
