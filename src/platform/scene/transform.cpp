/*
 * Keeps each object's pose relative to its parent and derives the world pose on demand. Setters
 * write the local values and call MarkDirty, which flags the whole subtree; the next read of a
 * world value recomputes the dirty chain from the top down. Two version counters let observers
 * notice changes without comparing matrices: one for the pose, one for scale and parentage.
 * World-space setters convert into the parent's space first. SetParent ties it together, changing
 * links, pose, marks and versions in a fixed order.
 */
#include "platform/scene/transform.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace zen {

// Objects placed under a template become part of it: never found, never updated.
void Transform::MarkTemplate(GameObject& go) {
  go.isTemplate_ = true;
  for (Transform* t : go.transform().children()) MarkTemplate(t->gameObject());
}

void Transform::MarkDirty() {
  // A dirty subtree whose versions nobody has read since they changed already tells every
  // observer that it moved: a crowd's bones are set many times between two physics steps.
  if (dirty_ && !observed_) return;
  // The early return holds because a dirty node has only dirty descendants, and an unobserved node
  // only unobserved ones. Of ten moves in a row with no read between them, at most the first walks
  // the subtree.
  ++version_;
  dirty_ = true;
  observed_ = false;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::MarkHierarchyChanged() {
  static uint32_t stamp = 0;  // one clock for all: a moved subtree never meets an old value
  hierarchyVersion_ = ++stamp;
  for (Transform* c : children_) c->MarkHierarchyChanged();
}

void Transform::MarkObserved() const {
  // The walk may stop at the first observed node, since its ancestors are marked already. Marking
  // them is what keeps MarkDirty on an ancestor from returning early and hiding a move from this
  // reader.
  for (const Transform* t = this; t && !t->observed_; t = t->parent_) t->observed_ = true;
}

const Mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
      // The parent refreshes itself first, so a clean node never sits under a dirty one; MarkDirty
      // relies on that. Rotation is composed separately from the quaternions, which keeps scale
      // out of it.
      world_ = parent_->localToWorldMatrix() * local;
      worldRotation_ = (parent_->rotation() * localRotation_).Normalized();
    } else {
      world_ = local;
      worldRotation_ = localRotation_;
    }
    dirty_ = false;
    inverseStale_ = true;
  }
  return world_;
}

const Mat4& Transform::worldToLocalMatrix() const {
  // This call must precede the test, because recomputing the world matrix is what sets
  // inverseStale_.
  const Mat4& w = localToWorldMatrix();
  if (inverseStale_) {
    worldInverse_ = w.Inverse();
    inverseStale_ = false;
  }
  return worldInverse_;
}

Vec3 Transform::position() const { return localToWorldMatrix().GetPosition(); }

Quat Transform::rotation() const {
  // Called for its side effect of refreshing worldRotation_.
  localToWorldMatrix();
  return worldRotation_;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = zen::Scale(s, p->localScale_);
  return s;
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = q.Normalized();
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
  // Scale also changes the lossy scale of the whole subtree, which position and rotation do not.
  MarkHierarchyChanged();
}
void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
  localPosition_ = p;
  localRotation_ = q.Normalized();
  MarkDirty();
}

void Transform::SetPosition(const Vec3& p) {
  SetLocalPosition(parent_ ? parent_->worldToLocalMatrix().MultiplyPoint3x4(p) : p);
}

void Transform::SetRotation(const Quat& q) {
  // World rotation is parent * local, so the parent's inverse goes on the left.
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  if (parent_) {
    localPosition_ = parent_->worldToLocalMatrix().MultiplyPoint3x4(p);
    localRotation_ = (parent_->rotation().Inverse() * q).Normalized();
  } else {
    localPosition_ = p;
    localRotation_ = q.Normalized();
  }
  MarkDirty();
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  // Within a millionth of a unit there is no usable direction, so the rotation is left alone.
  if (d.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(d, worldUp));
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
  // Only the rotation is applied to a local delta, so its length stays in world units whatever the
  // scale.
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(const Vec3& eulerDeg, bool worldSpace) {
  Quat r = Quat::Euler(eulerDeg);
  // Multiplying on the left turns about the world axes, on the right about the transform's own.
  if (worldSpace)
    SetRotation(r * rotation());
  else
    SetLocalRotation(localRotation_ * r);
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float angleDeg) {
  Quat r = Quat::AngleAxis(angleDeg, axis);
  SetPositionAndRotation(point + r * (position() - point), r * rotation());
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// Only unlinks; the caller must update the pose, marks and versions.
void Transform::Detach() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf also answers true for the transform itself. A cycle would make the walks up and down
  // the tree endless.
  if (parent && parent->IsChildOf(*this)) {
    Log::Warningf("SetParent: %s cannot become a child of its own descendant", gameObject_->name().c_str());
    return;
  }
  Vec3 wp, ws;
  Quat wr;
  if (worldPositionStays) {
    // Read before Detach, while the old parent still contributes to the world pose.
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  Detach();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  if (worldPositionStays) {
    if (parent) {
      localPosition_ = parent->worldToLocalMatrix().MultiplyPoint3x4(wp);
      localRotation_ = (parent->rotation().Inverse() * wr).Normalized();
      Vec3 ps = parent->lossyScale();
      // A world scale of 6 under a parent scale of 2 becomes 3. A parent axis scaled to zero gives
      // 0 instead of a division by zero.
      localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  if (parent && parent->gameObject_->isTemplate_) MarkTemplate(*gameObject_);
  MarkDirty();
  MarkHierarchyChanged();
  // Passes the object's own flag unchanged, and comes last so that the new parent, pose and marks
  // are in place.
  gameObject_->world().ChangeActive(*gameObject_, gameObject_->activeSelf());
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // Clamped after the removal, so the size is the last valid slot: with four siblings, three
  // remain and any index above 2 appends. SetAsLastSibling relies on this.
  index = std::clamp(index, 0, int(sib.size()));
  sib.insert(sib.begin() + index, this);
}

// Each segment is matched against direct children only, and the first match is final: if two
// children are named "Arm" and only the second has a "Hand", "Arm/Hand" finds nothing. An empty
// path answers this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject_->name() == seg) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child wins over a direct second child.
Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->gameObject_->name() == name) return c;
    if (Transform* t = c->FindDeep(name)) return t;
  }
  return nullptr;
}

}  // namespace zen
