// Transform: position, rotation and scale of a GameObject relative to its parent, with the
// world pose computed lazily and cached until something above it changes.
#pragma once

#include <string_view>
#include <vector>

#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {

class GameObject;

class Transform : public Object {
 public:
  GameObject& gameObject() const { return *gameObject_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 position() const;
  Quat rotation() const;
  /// World scale ignoring skew.
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  /// Euler helpers, degrees.
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetEulerAngles(const Vec3& e) { SetRotation(Quat::Euler(e)); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Quat::Euler(e)); }

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  /// Turns the transform so that forward points along `dir` (world space).
  void SetForward(const Vec3& dir) { SetRotation(Quat::LookRotation(dir, Vec3::Up())); }

  /// Turns forward towards the world point `target`.
  void LookAt(const Vec3& target, const Vec3& worldUp = Vec3::Up());
  void LookAt(const Transform& target, const Vec3& worldUp = Vec3::Up()) {
    LookAt(target.position(), worldUp);
  }
  /// Moves by `delta`, in world space or along the transform's own axes.
  void Translate(const Vec3& delta, bool worldSpace = false);
  /// Rotates by Euler angles, about the local axes or the world axes.
  void Rotate(const Vec3& eulerDeg, bool worldSpace = false);
  void RotateAround(const Vec3& point, const Vec3& axis, float angleDeg);

  Vec3 TransformPoint(const Vec3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vec3 InverseTransformPoint(const Vec3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return rotation().Inverse() * d; }
  Vec3 TransformVector(const Vec3& v) const { return localToWorldMatrix().MultiplyVector(v); }

  const Mat4& localToWorldMatrix() const;
  /// The inverse of localToWorldMatrix, kept until the world matrix changes: bodies written under
  /// one parent ask for it once each.
  const Mat4& worldToLocalMatrix() const;

  // Hierarchy.
  Transform* parent() const { return parent_; }
  Transform& root();
  /// Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  /// A parent that is this transform or one of its descendants is refused.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int i) const { return children_[size_t(i)]; }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(int(1 << 30)); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsChildOf(const Transform& other) const;
  /// Finds a descendant by a name ("Hand") or a path ("Arm/Hand"), active or not.
  Transform* Find(std::string_view path) const;
  /// Depth-first search by name over all descendants.
  Transform* FindDeep(std::string_view name) const;

  /// Changes whenever the lossy scale or the chain of parents of this transform may have changed
  /// (its own or an ancestor's scale set, or one of them re-parented); never to an earlier value.
  uint32_t hierarchyVersion() const { return hierarchyVersion_; }
  /// Changes whenever the world pose of this transform may have changed since it was last read.
  uint32_t changeVersion() const {
    if (!observed_) MarkObserved();
    return version_;
  }

 private:
  friend class GameObject;
  friend class World;
  explicit Transform(GameObject* go) : gameObject_(go) {}
  void MarkDirty();
  void MarkObserved() const;
  void MarkHierarchyChanged();
  void Detach();
  static void MarkTemplate(GameObject& go);

  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_;
  mutable Quat worldRotation_;
  mutable Mat4 worldInverse_;
  mutable bool dirty_ = true;
  mutable bool inverseStale_ = true;
  // The version was read since it last changed; this holds for the parents of every such node.
  mutable bool observed_ = false;
  uint32_t version_ = 0;
  uint32_t hierarchyVersion_ = 0;
};

}  // namespace zen
