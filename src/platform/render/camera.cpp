/*
 * Converts between world, viewport and screen space for a camera and keeps enabled cameras
 * registered with their world's Renderer. The screen conversions only scale by the pixel size and
 * hand over to the viewport ones, which hold the perspective and orthographic maths. That maths
 * uses the transform's position and rotation without scale, as the view matrix does, so the two
 * agree.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/scene/game_object.h"

namespace zen {

// At 0 degrees the tangent of the half angle is 0 and WorldToViewportPoint would divide by it;
// towards 180 it grows without bound.
void Camera::SetFieldOfView(float deg) { fieldOfView_ = std::clamp(deg, 0.01f, 179.f); }

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
// The lower bound of 1 avoids a division by zero when the screen has no height.
float Camera::aspect() const { return float(pixelWidth()) / float(std::max(1, pixelHeight())); }

Mat4 Camera::worldToCameraMatrix() const {
  // The camera's pose without scale, inverted.
  const Transform& t = transform();
  return Mat4::TRS(t.position(), t.rotation(), Vec3::One()).Inverse();
}

Mat4 Camera::projectionMatrix() const {
  if (orthographic_) {
    float h = orthoSize_, w = orthoSize_ * aspect();
    return Mat4::Orthographic(-w, w, -h, h, near_, far_);
  }
  return Mat4::Perspective(fieldOfView_, aspect(), near_, far_);
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& vp) const {
  // Maps 0..1 to -1..1. With an orthographic size of 5, a viewport y of 0.75 becomes 0.5 and lands
  // 2.5 units above the centre.
  const float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
  Vec3 local;
  if (orthographic_) {
    local = {nx * orthoSize_ * aspect(), ny * orthoSize_, vp.z};
  } else {
    const float t = std::tan(fieldOfView_ * kDeg2Rad * 0.5f);
    local = {nx * t * aspect() * vp.z, ny * t * vp.z, vp.z};
  }
  const Transform& tr = transform();
  return tr.position() + tr.rotation() * local;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Transform& tr = transform();
  Vec3 local = tr.rotation().Inverse() * (world - tr.position());
  if (orthographic_) {
    return {(local.x / (orthoSize_ * aspect()) + 1) * 0.5f, (local.y / orthoSize_ + 1) * 0.5f, local.z};
  }
  const float t = std::tan(fieldOfView_ * kDeg2Rad * 0.5f);
  // Keeps the division finite for points in the camera's own plane; the returned z is still the
  // true distance.
  const float z = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
  return {(local.x / (z * t * aspect()) + 1) * 0.5f, (local.y / (z * t) + 1) * 0.5f, local.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
  return ViewportToWorldPoint({s.x / float(pixelWidth()), s.y / float(pixelHeight()), s.z});
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec3 v = WorldToViewportPoint(world);
  return {v.x * float(pixelWidth()), v.y * float(pixelHeight()), v.z};
}

Ray Camera::ViewportPointToRay(const Vec3& vp) const {
  Vec3 a = ViewportToWorldPoint({vp.x, vp.y, near_});
  // The second point lies one unit deeper. In an orthographic view x and y do not depend on depth,
  // so the ray runs parallel to the forward axis.
  Vec3 b = ViewportToWorldPoint({vp.x, vp.y, near_ + 1.f});
  return Ray{a, (b - a).Normalized()};
}

Ray Camera::ScreenPointToRay(const Vec3& s) const {
  return ViewportPointToRay({s.x / float(pixelWidth()), s.y / float(pixelHeight()), 0});
}

Camera* Camera::main() {
  Renderer* r = Renderer::ForCurrentWorld();
  if (!r) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : r->cameras.items) {
    if (c->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

int Camera::allCamerasCount() {
  Renderer* r = Renderer::ForCurrentWorld();
  return r ? int(r->cameras.items.size()) : 0;
}

void Camera::OnEnable() { gameObject().world().GetOrAddSubsystem<Renderer>().cameras.Add(this); }
void Camera::OnDisable() {
  // Only looks the Renderer up, so disabling a camera does not create one.
  if (auto* r = gameObject().world().GetSubsystem<Renderer>()) r->cameras.Remove(this);
}

}  // namespace zen
