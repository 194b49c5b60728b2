/*
 * Gathers active, enabled sources into one bake input and hands it to the world's NavSystem, which
 * owns the resulting surface. Building creates that system when it is absent, while removal only
 * clears an existing one, so RemoveData does nothing in a world without navigation.
 */
#include "platform/nav/nav_mesh_surface.h"

#include "platform/nav/nav_mesh_source.h"
#include "platform/nav/nav_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace zen {

NavBuildInput NavMeshSurface::CollectSources() const {
  NavBuildInput input;
  std::vector<NavMeshSource*> sources = collectChildrenOnly
                                            ? gameObject().GetComponentsInChildren<NavMeshSource>()
                                            : gameObject().world().FindObjectsOfType<NavMeshSource>();
  for (NavMeshSource* s : sources)
    if (s->isActiveAndEnabled()) s->AppendTo(input);
  return input;
}

bool NavMeshSurface::BuildNavMesh() {
  return gameObject().world().GetOrAddSubsystem<NavSystem>().Bake(CollectSources(), settings);
}

void NavMeshSurface::RemoveData() {
  if (NavSystem* s = gameObject().world().GetSubsystem<NavSystem>()) s->Clear();
}

}  // namespace zen
