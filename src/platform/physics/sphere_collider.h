// SphereCollider: a sphere; the object's largest scale axis scales its radius.
#pragma once

#include "platform/physics/collider.h"

namespace zen {

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r) {
    radius_ = r;
    MarkShapeDirty();
  }
  ColliderShape shape() const override {
    ColliderShape s;
    s.kind = ColliderShape::Sphere;
    s.center = center();
    s.radius = radius_;
    return s;
  }

 private:
  float radius_ = 0.5f;
};

}  // namespace zen
