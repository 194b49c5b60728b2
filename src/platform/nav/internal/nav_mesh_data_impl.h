// The backend surface behind NavMeshData; shared by the bake, the queries and the crowd.
#pragma once

#include <memory>

#include "platform/nav/internal/nav_backend.h"
#include "platform/nav/nav_build_input.h"
#include "platform/scene/math.h"

namespace zen::internal {

struct NavMeshDataImpl {
  std::unique_ptr<NavBackendMesh> mesh;
  NavBuildSettings settings;
  float lift = 0;
  int polygons = 0;
  double bakeMs = 0;

  /// Nearest polygon to a ground point within a box of half size `half` (x, z) and `halfUp` (y).
  NavPolyRef Nearest(const Vec3& p, float half, float halfUp, Vec3& out) const {
    const float c[3] = {p.x, p.y + lift, p.z};
    const float ext[3] = {half, halfUp, half};
    float q[3];
    const NavPolyRef ref = mesh->FindNearestPoly(c, ext, q);
    if (!ref) return 0;
    out = {q[0], q[1], q[2]};
    return ref;
  }
};

}  // namespace zen::internal
