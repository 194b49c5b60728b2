// Muscle: one simulated body part of a ragdoll puppet, the rigid body that follows one animated bone.
// Plain data held by Puppet; the muscle's object carries the Rigidbody, its collider and the joint
// to the parent muscle (none for the root muscle, which is the first).
#pragma once

#include "platform/physics/collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"
#include "platform/scene/transform.h"

namespace zen {

/// Which part of the body a muscle moves; the tilt tracker and hit spreading use it.
enum class MuscleGroup { Hips, Spine, Head, Arm, Hand, Leg, Foot, Prop };

struct Muscle {
  /// The animated bone this muscle follows.
  Ref<Transform> target;
  /// The muscle's own object (same world frame as the bone).
  Ref<Transform> transform;
  Ref<Rigidbody> rigidbody;
  /// Joint to the parent muscle's body; none for the root muscle.
  Ref<ConfigurableJoint> joint;
  Ref<Collider> collider;
  /// Index of the parent muscle in the puppet's list, -1 for the root.
  int parentIndex = -1;
  MuscleGroup group = MuscleGroup::Spine;
  /// Per-muscle factor on the puppet's pin weight; hits lower it, it regains over time.
  float pinWeightMlp = 1;
  /// Per-muscle factor on the puppet's muscle weight (joint drive strength).
  float muscleWeightMlp = 1;

  // Run-time state, rebuilt by the puppet (not scene data).
  Vec3 targetPosition, targetVelocity, targetAngularVelocity;
  Quat targetRotation;
  Quat restLocal;          // rotation relative to the parent muscle when the joint was built
  Vec3 restLocalPosition;  // and position in the parent muscle's frame
  Quat jointFrame;         // joint axes in the muscle's frame
  Vec3 animatedPosition, mappedLocalPosition;  // the animated pose while the mapping shows
  Quat animatedRotation, mappedLocalRotation;
  uint32_t mappedTargetVersion = 0, mappedVersion = 0;  // the poses a kept mapping was made of
  uint32_t restoredTargetVersion = 0;                   // the bone as the last frame left it
  float appliedSpring = -1;                             // drive strength last handed to the joint
  bool hasTarget = false;
};

}  // namespace zen
