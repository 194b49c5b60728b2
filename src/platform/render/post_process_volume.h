// Full-screen colour grading after the scene: exposure, contrast, saturation, white balance,
// vignette and an optional soft bloom. A profile is data; a volume holds the profile in use.
#pragma once

#include <memory>

#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace zen {

struct PostProcessProfile {
  float exposure = 0.f;     // stops: +1 doubles the light
  float contrast = 0.f;     // -1..1 around mid grey
  float saturation = 0.f;   // -1 (grey) .. 1 (twice as vivid)
  float temperature = 0.f;  // -1 (cool, blue) .. 1 (warm, orange)
  float tint = 0.f;         // -1 (green) .. 1 (magenta)
  Color colorFilter = Color::White();
  float vignetteIntensity = 0.f;  // 0..1 darkening at the corners
  Color vignetteColor = Color::Black();
  float bloomIntensity = 0.f;   // 0 = off
  float bloomThreshold = 0.8f;  // brightness above which pixels glow
};

class PostProcessVolume : public Component {
 public:
  const std::shared_ptr<PostProcessProfile>& profile() const { return profile_; }
  /// The profile shown from the next frame on (nullptr: no grading).
  void SetProfile(std::shared_ptr<PostProcessProfile> p) { profile_ = std::move(p); }
  /// 0..1 blend of the profile's effect.
  float weight = 1.f;
  /// Of several enabled volumes the one with the highest priority wins.
  float priority = 0.f;

  /// The volume in use in the current world, or nullptr.
  static PostProcessVolume* active();

  void OnEnable() override;
  void OnDisable() override;
  int registrySlot = -1;

 private:
  std::shared_ptr<PostProcessProfile> profile_;
};

}  // namespace zen
