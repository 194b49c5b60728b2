/*
 * Connects a collider to the physics world and finds the closest point on its shape. Enabling
 * registers it, creating the physics world if there is none; disabling or destroying removes it.
 * While slot_ is set, setters also flag the change to the physics world; otherwise they only store
 * the value. ClosestPoint works from shape() and the transform alone, so it needs no registration.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"

namespace zen {

namespace {
internal::PhysicsImpl* ImplOf(const Component& c) {
  auto* pw = c.gameObject().world().GetSubsystem<PhysicsWorld>();
  return pw ? &pw->impl() : nullptr;
}
}  // namespace

// A hit on a child collider of a compound body gives the body's transform, not the child's.
Transform* RaycastHit::transform() const {
  if (rigidbody) return &rigidbody->transform();
  return collider ? &collider->transform() : nullptr;
}

Collider::~Collider() {
  if (slot_)
    if (auto* impl = ImplOf(*this)) impl->RemoveCollider(this);
}

void Collider::SetListensWhile(std::function<bool()> condition) {
  listensWhile_ = std::move(condition);
  if (slot_)
    if (auto* impl = ImplOf(*this)) impl->conditionalDirty = true;
}

void Collider::OnEnable() { gameObject().world().GetOrAddSubsystem<PhysicsWorld>().impl().AddCollider(this); }

void Collider::OnDisable() {
  if (auto* impl = ImplOf(*this)) impl->RemoveCollider(this);
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  MarkShapeDirty();
}

void Collider::SetCenter(const Vec3& c) {
  center_ = c;
  MarkShapeDirty();
}

void Collider::MarkShapeDirty() {
  if (slot_)
    if (auto* impl = ImplOf(*this)) impl->MarkColliderDirty(this);
}

// While registered, the body recorded in the slot answers; otherwise the parents are searched.
Rigidbody* Collider::attachedRigidbody() const {
  if (slot_) return slot_->body ? slot_->body->rb : nullptr;
  return gameObject().GetComponentInParent<Rigidbody>();
}

Vec3 Collider::ClosestPoint(const Vec3& p) const {
  ColliderShape s = shape();
  const Transform& t = transform();
  Vec3 sc = t.lossyScale();
  sc = {std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)};
  Vec3 origin = t.TransformPoint(s.center);
  Quat rot = t.rotation();
  // Only rotation and translation are undone, so distances here stay in world units and each case
  // scales its sizes by sc.
  Vec3 local = rot.Inverse() * (p - origin);  // unscaled local frame at the shape's centre
  Vec3 q = local;
  switch (s.kind) {
    case ColliderShape::Box: {
      Vec3 h = Scale(s.size, sc) * 0.5f;
      for (int i = 0; i < 3; ++i) q[i] = std::clamp(local[i], -std::fabs(h[i]), std::fabs(h[i]));
      break;
    }
    case ColliderShape::Sphere: {
      float r = std::fabs(s.radius) * std::max({sc.x, sc.y, sc.z});
      if (local.Length() > r) q = local.Normalized() * r;
      break;
    }
    case ColliderShape::Capsule: {
      int d = s.direction;
      float across = d == 0 ? std::max(sc.y, sc.z) : d == 1 ? std::max(sc.x, sc.z) : std::max(sc.x, sc.y);
      float r = std::fabs(s.radius) * across;
      // Half the straight part between the cap centres: height 2 and radius 0.5 at scale 1 give
      // 0.5. A height below the diameter gives 0, and the capsule acts as a sphere.
      float half = std::max(std::fabs(s.height) * sc[d] * 0.5f - r, 0.f);
      Vec3 axisPoint;
      axisPoint[d] = std::clamp(local[d], -half, half);
      Vec3 off = local - axisPoint;
      if (off.Length() > r) q = axisPoint + off.Normalized() * r;
      break;
    }
    case ColliderShape::ConvexMesh: {
      // The hull's bounding box: close enough for explosions, which is what this serves.
      if (!s.points || s.points->empty()) {
        q = Vec3{};
        break;
      }
      // The bounds start inverted so that the first point sets both.
      Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
      for (const Vec3& v : *s.points) {
        Vec3 w = Scale(v - s.center, sc);
        for (int i = 0; i < 3; ++i) {
          lo[i] = std::min(lo[i], w[i]);
          hi[i] = std::max(hi[i], w[i]);
        }
      }
      for (int i = 0; i < 3; ++i) q[i] = std::clamp(local[i], lo[i], hi[i]);
      break;
    }
  }
  return origin + rot * q;
}

}  // namespace zen
