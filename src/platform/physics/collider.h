// Collider: the shape of an object for contacts, triggers and queries. A collider belongs to the
// nearest rigid body on its object or above it (several colliders make one compound body); a
// collider with no rigid body above it is static. Subclasses: BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider.
#pragma once

#include <functional>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace zen {

class Rigidbody;
namespace internal {
struct ColliderSlot;
}

/// Geometry of a collider in its object's local space (before the object's scale).
struct ColliderShape {
  enum Kind { Box, Sphere, Capsule, ConvexMesh };
  Kind kind = Box;
  Vec3 center;
  Vec3 size{1, 1, 1};
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // capsule axis: 0 x, 1 y, 2 z
  const std::vector<Vec3>* points = nullptr;
};

class Collider : public Component {
 public:
  Collider() = default;
  /// Copies settings only.
  Collider(const Collider& o) : Component(o), isTrigger_(o.isTrigger_), center_(o.center_) {}
  ~Collider() override;

  /// A trigger reports overlaps (OnTriggerEnter/Exit) and never pushes anything.
  bool isTrigger() const { return isTrigger_; }
  /// Takes effect from the next physics step.
  void SetTrigger(bool trigger);
  /// For a trigger whose contacts matter only under a condition (a blade during a swing): at a
  /// physics step where `condition` is false the trigger takes part in no contact test and
  /// reports nothing; once it holds again, what the trigger overlaps at that moment counts as
  /// touched before, so only later contacts enter, as if its reports had been ignored meanwhile.
  /// Empty (the default): always. The condition is asked once a step, before the step.
  void SetListensWhile(std::function<bool()> condition);
  const std::function<bool()>& listensWhile() const { return listensWhile_; }
  /// Centre of the shape in the object's local space.
  Vec3 center() const { return center_; }
  void SetCenter(const Vec3& c);

  /// The rigid body this collider moves with, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;
  /// The point of the collider closest to `p` (world space); `p` itself when inside.
  Vec3 ClosestPoint(const Vec3& p) const;
  /// Geometry of this collider.
  virtual ColliderShape shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;

  internal::ColliderSlot* slot_ = nullptr;  // owned by the physics world while registered

 protected:
  /// Size or shape changed: the physics world rebuilds the shape before its next step.
  void MarkShapeDirty();

 private:
  bool isTrigger_ = false;
  Vec3 center_;
  std::function<bool()> listensWhile_;
};

}  // namespace zen
