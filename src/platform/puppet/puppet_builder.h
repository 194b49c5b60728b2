// PuppetBuilder: creates the muscles of a puppet from a list of bones of an animated character.
#pragma once

#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/puppet/muscle.h"
#include "platform/puppet/puppet.h"

namespace zen {

/// One muscle to build.
struct MuscleDef {
  /// The animated bone; the muscle takes its world pose.
  Transform* bone = nullptr;
  /// Index of the parent muscle in the list (-1 for the first, the root).
  int parent = -1;
  MuscleGroup group = MuscleGroup::Spine;
  /// Collider in the bone's frame: Box (size), Sphere (radius) or Capsule (radius, height, direction).
  ColliderShape shape;
  float mass = 1;
  /// Joint axes in the bone's frame: twist about `axis`, swing about `secondaryAxis` and the third.
  Vec3 axis{0, 1, 0};
  Vec3 secondaryAxis{1, 0, 0};
  float lowTwist = -30, highTwist = 30, swing1 = 30, swing2 = 30;
};

/// Settings of a whole puppet.
struct PuppetDef {
  /// Layer of the root muscle and of the others.
  int rootLayer = 8;
  int muscleLayer = 9;
  float drag = 0.1f;
  float angularDrag = 0.5f;
};

class PuppetBuilder {
 public:
  /// Adds a Puppet to `puppetObject` and one child object per muscle (named after its bone) with a
  /// Rigidbody, a collider, a MuscleCollisionReceiver and, below the root, a ConfigurableJoint to
  /// the parent muscle. `targetRoot` is the animated character's root. Returns nullptr and logs on
  /// bad data (missing bone, parent after child).
  static Puppet* Build(GameObject& puppetObject, Transform& targetRoot, const std::vector<MuscleDef>& muscles,
                       const PuppetDef& def = {});
};

}  // namespace zen
