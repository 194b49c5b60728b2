// Detour objects behind NavMeshData; shared by the bake, the queries and the crowd.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/nav/nav_build_input.h"
#include "platform/scene/math.h"

namespace zen::internal {

struct NavMeshDataImpl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  NavBuildSettings settings;
  float lift = 0;
  int polygons = 0;
  double bakeMs = 0;

  ~NavMeshDataImpl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }

  /// Nearest polygon to a ground point within a box of half size `half` (x, z) and `halfUp` (y).
  dtPolyRef Nearest(const Vec3& p, float half, float halfUp, Vec3& out) const {
    const float c[3] = {p.x, p.y + lift, p.z};
    const float ext[3] = {half, halfUp, half};
    dtPolyRef ref = 0;
    float q[3];
    if (dtStatusFailed(query->findNearestPoly(c, ext, &filter, &ref, q)) || !ref) return 0;
    out = {q[0], q[1], q[2]};
    return ref;
  }
};

}  // namespace zen::internal
