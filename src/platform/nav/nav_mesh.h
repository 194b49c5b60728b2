// Queries of the current world's navigation surface, in the manner of static engine calls.
#pragma once

#include "platform/nav/nav_mesh_data.h"

namespace zen {

class NavMesh {
 public:
  /// Nearest surface point within `maxDistance` of `point`; false without a surface.
  static bool SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit);
  /// Path between the surface points nearest `from` and `to`.
  static bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path);
  /// Straight walk over the surface; true when a border stops it before `to`.
  static bool Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit);
  /// The current world's surface, or nullptr.
  static const NavMeshData* Current();
};

}  // namespace zen
