// CharacterJoint: a ball joint for limbs with a twist limit about `axis` and two swing limits
// (about `swingAxis` and about the axis normal to both). Degrees. Built on Bullet's cone-twist
// constraint.
#pragma once

#include "platform/physics/configurable_joint.h"

namespace zen {

class CharacterJoint : public Joint {
 public:
  Vec3 swingAxis() const { return swingAxis_; }
  void SetSwingAxis(const Vec3& a) {
    swingAxis_ = a;
    MarkDirty();
  }
  SoftJointLimit lowTwistLimit() const { return lowTwistLimit_; }
  void SetLowTwistLimit(const SoftJointLimit& l) {
    lowTwistLimit_ = l;
    MarkDirty();
  }
  SoftJointLimit highTwistLimit() const { return highTwistLimit_; }
  void SetHighTwistLimit(const SoftJointLimit& l) {
    highTwistLimit_ = l;
    MarkDirty();
  }
  /// Swing about swingAxis.
  SoftJointLimit swing1Limit() const { return swing1Limit_; }
  void SetSwing1Limit(const SoftJointLimit& l) {
    swing1Limit_ = l;
    MarkDirty();
  }
  SoftJointLimit swing2Limit() const { return swing2Limit_; }
  void SetSwing2Limit(const SoftJointLimit& l) {
    swing2Limit_ = l;
    MarkDirty();
  }

 private:
  Vec3 swingAxis_{0, 1, 0};
  SoftJointLimit lowTwistLimit_{-20}, highTwistLimit_{70}, swing1Limit_{40}, swing2Limit_{40};
};

}  // namespace zen
