// A polyline drawn as a camera-facing ribbon: world-space points, a width along the line and a
// colour gradient from start to end (the drawn stroke, aim lines, ropes).
#pragma once

#include <memory>
#include <vector>

#include "platform/render/gradient.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"

namespace zen {

class LineRenderer : public Component {
 public:
  LineRenderer() = default;
  LineRenderer(const LineRenderer& o);
  ~LineRenderer() override;

  int positionCount() const { return int(positions_.size()); }
  /// Grows or shrinks the point list (new points at the origin).
  void SetPositionCount(int n);
  void SetPosition(int index, const Vec3& p);
  Vec3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vec3>& points);
  const std::vector<Vec3>& positions() const { return positions_; }

  float startWidth = 0.2f;
  float endWidth = 0.2f;
  /// Colour from the first point (0) to the last (1); alpha blends.
  Gradient colorGradient{Color::White(), Color::White()};
  void SetColors(const Color& start, const Color& end) { colorGradient = Gradient(start, end); }
  /// Points are in world space (true) or in the object's local space.
  bool useWorldSpace = true;
  /// Joins the last point back to the first.
  bool loop = false;
  /// Optional: the texture of this material is stretched along the line and its colour multiplies.
  std::shared_ptr<Material> material;

  void OnEnable() override;
  void OnDisable() override;
  int registrySlot = -1;

 private:
  std::vector<Vec3> positions_;
};

}  // namespace zen
