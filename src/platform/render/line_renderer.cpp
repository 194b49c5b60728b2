/*
 * Stores a line's points and keeps the component on its world's Renderer list while it is enabled.
 */
#include "platform/render/line_renderer.h"

#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"

namespace zen {

// Members are listed by hand, so a new field must be added here to be copied. registrySlot is left
// out on purpose: the copy starts at -1, not in the original's slot. The material stays shared.
LineRenderer::LineRenderer(const LineRenderer& o)
    : Component(o),
      startWidth(o.startWidth),
      endWidth(o.endWidth),
      colorGradient(o.colorGradient),
      useWorldSpace(o.useWorldSpace),
      loop(o.loop),
      material(o.material),
      positions_(o.positions_) {}

LineRenderer::~LineRenderer() = default;

void LineRenderer::SetPositionCount(int n) { positions_.resize(size_t(std::max(0, n))); }

void LineRenderer::SetPosition(int index, const Vec3& p) {
  if (index < 0 || size_t(index) >= positions_.size()) {
    Log::Warningf("LineRenderer '%s': position %d out of range (%zu points)", name().c_str(), index,
                  positions_.size());
    return;
  }
  positions_[size_t(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  // A bad index reads as a default point, without the warning that SetPosition logs.
  if (index < 0 || size_t(index) >= positions_.size()) return {};
  return positions_[size_t(index)];
}

void LineRenderer::SetPositions(const std::vector<Vec3>& points) {
  positions_.assign(points.begin(), points.end());
}

void LineRenderer::OnEnable() { gameObject().world().GetOrAddSubsystem<Renderer>().lines.Add(this); }
void LineRenderer::OnDisable() {
  if (auto* r = gameObject().world().GetSubsystem<Renderer>()) r->lines.Remove(this);
}

}  // namespace zen
