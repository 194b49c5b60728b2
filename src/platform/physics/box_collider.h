// BoxCollider: an axis-aligned box in its object's local space.
#pragma once

#include "platform/physics/collider.h"

namespace zen {

class BoxCollider : public Collider {
 public:
  Vec3 size() const { return size_; }
  void SetSize(const Vec3& s) {
    size_ = s;
    MarkShapeDirty();
  }
  ColliderShape shape() const override {
    ColliderShape s;
    s.kind = ColliderShape::Box;
    s.center = center();
    s.size = size_;
    return s;
  }

 private:
  Vec3 size_{1, 1, 1};
};

}  // namespace zen
