/*
 * Forwards static queries to the surface held by the current world's NavSystem, looked up afresh
 * on each call so that a new bake is picked up at once. Without a world, a system or a surface,
 * the output is reset before false is returned, so no stale result remains.
 */
#include "platform/nav/nav_mesh.h"

#include "platform/nav/nav_system.h"

namespace zen {

const NavMeshData* NavMesh::Current() {
  World* w = World::Current();
  NavSystem* s = w ? w->GetSubsystem<NavSystem>() : nullptr;
  return s ? s->navMesh() : nullptr;
}

bool NavMesh::SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit) {
  const NavMeshData* m = Current();
  if (!m) return hit = NavMeshHit{}, false;
  return m->SamplePosition(point, maxDistance, hit);
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) {
  const NavMeshData* m = Current();
  if (!m) return path.ClearCorners(), false;
  return m->CalculatePath(from, to, path);
}

bool NavMesh::Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit) {
  const NavMeshData* m = Current();
  if (!m) return hit = NavMeshHit{}, false;
  return m->Raycast(from, to, hit);
}

}  // namespace zen
