// CapsuleCollider: a capsule along the local x, y or z axis; height includes both caps.
#pragma once

#include "platform/physics/collider.h"

namespace zen {

class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r) {
    radius_ = r;
    MarkShapeDirty();
  }
  float height() const { return height_; }
  void SetHeight(float h) {
    height_ = h;
    MarkShapeDirty();
  }
  /// 0 = x, 1 = y, 2 = z.
  int direction() const { return direction_; }
  void SetDirection(int d) {
    direction_ = d < 0 || d > 2 ? 1 : d;
    MarkShapeDirty();
  }
  ColliderShape shape() const override {
    ColliderShape s;
    s.kind = ColliderShape::Capsule;
    s.center = center();
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
  }

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

}  // namespace zen
