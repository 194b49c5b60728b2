// NavMeshSource: marks a box or a mesh of the level as ground or as an obstacle for the bake.
#pragma once

#include <vector>

#include "platform/nav/nav_build_input.h"
#include "platform/scene/component.h"

namespace zen {

class NavMeshSource : public Component {
 public:
  enum class Kind { Walkable, Obstacle };
  enum class Shape { Box, Mesh };

  Kind kind = Kind::Walkable;
  Shape shape = Shape::Box;
  /// Box in the transform's local space.
  Vec3 center;
  Vec3 size{1, 1, 1};
  /// Mesh in local space: index triples, upward faces wound so Cross(b - a, c - a) points up.
  std::vector<Vec3> vertices;
  std::vector<int> indices;

  /// Adds this source in world space (transform's position, rotation and scale applied).
  void AppendTo(NavBuildInput& input) const;
};

}  // namespace zen
