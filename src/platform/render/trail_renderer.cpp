/*
 * Records a moving object's positions with their times, oldest first, and registers the trail with
 * the renderer while the component is enabled. Enabling also empties the list, so no ribbon joins
 * the old place to the new one.
 */
#include "platform/render/trail_renderer.h"

#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"

namespace zen {

// points_ and registrySlot are left at their defaults, so the copy does not pass for an already
// registered trail.
TrailRenderer::TrailRenderer(const TrailRenderer& o)
    : Component(o),
      time(o.time),
      startWidth(o.startWidth),
      endWidth(o.endWidth),
      colorGradient(o.colorGradient),
      minVertexDistance(o.minVertexDistance),
      emitting(o.emitting),
      material(o.material) {}

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::Clear() { points_.clear(); }

void TrailRenderer::Tick(float now) {
  // Expired points leave from the tail (the front of the list).
  size_t drop = 0;
  while (drop < points_.size() && now - points_[drop].time > time) ++drop;
  if (drop) points_.erase(points_.begin(), points_.begin() + long(drop));
  if (!emitting) return;
  const Vec3 p = transform().position();
  if (points_.empty() || Distance(points_.back().position, p) >= minVertexDistance) {
    // Capacity grows 16, 48, 112 and so on, so reallocations soon become rare.
    if (points_.capacity() == points_.size()) points_.reserve(points_.size() * 2 + 16);
    points_.push_back({p, now});
  }
}

void TrailRenderer::OnEnable() {
  points_.clear();
  gameObject().world().GetOrAddSubsystem<Renderer>().trails.Add(this);
}
// GetSubsystem, unlike OnEnable's call, does not create a renderer just to leave it.
void TrailRenderer::OnDisable() {
  if (auto* r = gameObject().world().GetSubsystem<Renderer>()) r->trails.Remove(this);
}

}  // namespace zen
