// What a navigation surface is baked from: walkable triangles, boxes as ground or obstacles, and
// the agent and voxel settings of the bake.
#pragma once

#include <vector>

#include "platform/scene/math.h"

namespace zen {

/// A box in world space: centre, half size along its own axes, rotation.
struct NavBox {
  Vec3 center;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};
  Quat rotation;
};

/// Geometry that blocks walking: the surface is carved around it by the agent radius.
struct NavObstacle {
  NavBox box;
};

/// World-space geometry of a bake. Triangles are index triples into `vertices`; a ground face is
/// walkable when its normal Cross(b - a, c - a) points up within the slope limit.
struct NavBuildInput {
  std::vector<Vec3> vertices;
  /// Ground triangles.
  std::vector<int> indices;
  /// Triangles that block walking however they face (obstacle meshes).
  std::vector<int> obstacleIndices;
  /// Boxes whose upward faces are ground.
  std::vector<NavBox> groundBoxes;
  std::vector<NavObstacle> obstacles;
};

/// Agent size and voxel resolution of a bake.
struct NavBuildSettings {
  float agentRadius = 0.4f;
  float agentHeight = 2.f;
  /// Highest step an agent climbs.
  float agentClimb = 0.4f;
  /// Steepest walkable slope, degrees.
  float agentSlope = 45.f;
  /// Voxel size across (x, z) and up (y).
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  /// Islands smaller than this many cells (per side) are dropped.
  int minRegionSize = 4;
};

}  // namespace zen
