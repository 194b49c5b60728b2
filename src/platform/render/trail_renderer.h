// A ribbon left behind a moving object: points recorded as it moves, each fading out `time`
// seconds after it was laid (arrows, thrown stones, charging boars, magic).
#pragma once

#include <memory>
#include <vector>

#include "platform/render/gradient.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"

namespace zen {

class TrailRenderer : public Component {
 public:
  TrailRenderer() = default;
  /// Copies settings; the copy starts with no points.
  TrailRenderer(const TrailRenderer& o);
  ~TrailRenderer() override;

  /// Seconds a point lives.
  float time = 0.5f;
  float startWidth = 0.25f;  // at the head (the object)
  float endWidth = 0.f;      // at the tail
  /// Colour from the head (0) to the tail (1).
  Gradient colorGradient{Color::White(), Color::White().WithAlpha(0)};
  /// A new point is laid once the object moved this far from the last one.
  float minVertexDistance = 0.1f;
  /// When false no new points are laid; the existing ones still fade out.
  bool emitting = true;
  std::shared_ptr<Material> material;

  /// Removes every point.
  void Clear();
  int positionCount() const { return int(points_.size()); }
  /// Records the object's position and drops expired points; run by the renderer each frame.
  void Tick(float now);

  struct Point {
    Vec3 position;
    float time;
  };
  const std::vector<Point>& points() const { return points_; }

  void OnEnable() override;
  void OnDisable() override;
  int registrySlot = -1;

 private:
  std::vector<Point> points_;
};

}  // namespace zen
