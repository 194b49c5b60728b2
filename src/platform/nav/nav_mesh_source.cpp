/*
 * Turns one level box or mesh into world-space bake geometry, sorted by kind into ground or
 * obstacles. A box becomes an oriented box, while a mesh has its vertices transformed and its
 * indices shifted past those already collected.
 */
#include "platform/nav/nav_mesh_source.h"

#include "platform/scene/log.h"
#include "platform/scene/transform.h"

namespace zen {

void NavMeshSource::AppendTo(NavBuildInput& input) const {
  const Transform& t = transform();
  if (shape == Shape::Box) {
    NavBox b;
    b.center = t.TransformPoint(center);
    b.halfExtents = Scale(size * 0.5f, t.lossyScale());
    b.rotation = t.rotation();
    if (kind == Kind::Walkable)
      input.groundBoxes.push_back(b);
    else
      input.obstacles.push_back({b});
    return;
  }
  if (indices.size() % 3 != 0) {
    Log::Warningf("NavMeshSource '%s': index count %zu is not a multiple of 3", name().c_str(),
                  indices.size());
    return;
  }
  const int base = int(input.vertices.size());
  // Every index is checked before anything is appended, so a bad mesh leaves the input untouched.
  // With 100 vertices already present, local index 2 becomes 102.
  for (int i : indices)
    if (i < 0 || i >= int(vertices.size())) {
      Log::Warningf("NavMeshSource '%s': index %d outside %zu vertices", name().c_str(), i, vertices.size());
      return;
    }
  for (const Vec3& v : vertices) input.vertices.push_back(t.TransformPoint(v));
  std::vector<int>& out = kind == Kind::Walkable ? input.indices : input.obstacleIndices;
  for (int i : indices) out.push_back(base + i);
}

}  // namespace zen
