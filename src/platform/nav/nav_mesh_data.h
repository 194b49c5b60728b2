// A baked navigation surface: built with Recast from walkable geometry, queried with Detour.
// Positions in and out are on the ground (the voxel surface's small lift is taken off).
#pragma once

#include <memory>
#include <vector>

#include "platform/nav/nav_build_input.h"
#include "platform/scene/math.h"

namespace zen {

namespace internal {
struct NavMeshDataImpl;
}

/// Result of a nearest-point or ray query.
struct NavMeshHit {
  Vec3 position;
  /// Surface normal at the hit (up for the nearest point; the wall's normal for a ray).
  Vec3 normal;
  float distance = 0;
  bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

/// Corner points of a path across the surface.
struct NavMeshPath {
  std::vector<Vec3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
};

class NavMeshData {
 public:
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  /// Bakes `input`; nullptr (with a log line) when the geometry gives no walkable surface.
  static std::unique_ptr<NavMeshData> Bake(const NavBuildInput& input, const NavBuildSettings& settings);

  /// Nearest point of the surface within `maxDistance` of `point` (a box of that half size).
  bool SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit) const;
  /// Path from the surface point nearest `from` to the one nearest `to`; false when either is off it.
  bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) const;
  /// Walks a straight line over the surface from `from` towards `to`; true when a border stops it
  /// (`hit` is that point), false when the line reaches `to` (`hit` is `to` on the surface).
  bool Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit) const;

  const NavBuildSettings& settings() const;
  int polygonCount() const;
  /// Height of the voxel surface above the ground, measured at the bake.
  float surfaceLift() const;
  /// Milliseconds the bake took.
  double bakeMilliseconds() const;

  internal::NavMeshDataImpl& impl() const { return *impl_; }

 private:
  NavMeshData();
  std::unique_ptr<internal::NavMeshDataImpl> impl_;
};

}  // namespace zen
