// NavMeshSurface: bakes the level's navigation surface from the NavMeshSource components in the
// scene (or under this object) into the world's NavSystem.
#pragma once

#include "platform/nav/nav_build_input.h"
#include "platform/scene/component.h"

namespace zen {

class NavMeshSurface : public Component {
 public:
  NavBuildSettings settings;
  /// Collect only sources on this object and its descendants (otherwise every active source).
  bool collectChildrenOnly = false;

  /// Collects the sources and replaces the world's surface with their bake. False when the bake
  /// fails (the old surface then stays).
  bool BuildNavMesh();
  /// Removes the world's surface.
  void RemoveData();
  /// The bake input of the enabled, active sources.
  NavBuildInput CollectSources() const;
};

}  // namespace zen
