// HumanoidRig: a plain soldier skeleton built in code (hips, legs with feet, spine, head, arms) and
// the muscle list that turns it into a puppet. Shared by unit templates, tests and benchmarks.
#pragma once

#include <vector>

#include "platform/puppet/puppet_builder.h"

namespace zen {

struct HumanoidRig {
  /// Muscle order, as unit code refers to muscles by index.
  enum Bone {
    Hips,
    LeftThigh,
    LeftCalf,
    LeftFoot,
    RightThigh,
    RightCalf,
    RightFoot,
    Spine,
    Head,
    LeftUpperArm,
    LeftForearm,
    RightUpperArm,
    RightForearm,
    Count
  };

  /// The animated character's root (feet on its origin) and its bones.
  Transform* root = nullptr;
  Transform* bones[Count] = {};
  std::vector<MuscleDef> muscles;

  /// Builds the skeleton under `parent`, standing at the origin of its parent, `height` metres tall
  /// (the muscle masses add up to `mass`).
  static HumanoidRig Create(Transform* parent, float height = 1.8f, float mass = 70);
};

}  // namespace zen
