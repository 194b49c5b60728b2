// CenterOfMassTracker: measures how far a puppet's body leans from upright, for behaviours that
// decide when a body has lost its balance or stands again.
#pragma once

#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {

class Puppet;
class PuppetBehaviour;

class CenterOfMassTracker {
 public:
  /// Binds the tracker to the behaviour's puppet; `groundLayers` are the layers the feet stand on.
  void Initiate(PuppetBehaviour& behaviour, int groundLayers);
  /// Binds directly to a puppet.
  void Initiate(Puppet& puppet, int groundLayers);

  /// Tilt of the body from upright in degrees: the angle between world up and the line from the
  /// feet to the centre of mass (0 standing, about 90 lying). 0 before initiation.
  float angle() const;
  /// Mass-weighted centre of the muscles (world space).
  Vec3 position() const;
  /// Centre of the foot muscles, or of the lowest muscles when the rig has no feet.
  Vec3 supportPoint() const;
  /// Whether a foot is within `maxDistance` of the ground layers.
  bool IsGrounded(float maxDistance = 0.2f) const;
  int groundLayers() const { return groundLayers_; }

 private:
  Ref<Puppet> puppet_;
  int groundLayers_ = 0;
};

}  // namespace zen
