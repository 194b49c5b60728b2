// MeshCollider: the convex hull of a point set (local space). Only convex meshes are supported,
// which is what moving bodies need.
#pragma once

#include <vector>

#include "platform/physics/collider.h"

namespace zen {

class MeshCollider : public Collider {
 public:
  const std::vector<Vec3>& points() const { return points_; }
  /// The hull's points, typically the mesh vertices.
  void SetPoints(std::vector<Vec3> p) {
    points_ = std::move(p);
    MarkShapeDirty();
  }
  bool convex() const { return true; }
  ColliderShape shape() const override {
    ColliderShape s;
    s.kind = ColliderShape::ConvexMesh;
    s.center = center();
    s.points = &points_;
    return s;
  }

 private:
  std::vector<Vec3> points_;
};

}  // namespace zen
