// ConfigurableJoint: a six-axis joint. Each linear and angular axis is locked, limited or free, and
// angular drives pull the body towards `targetRotation`. Angles are degrees. Built on Bullet's
// generic 6-dof spring-2 constraint with servo motors (stable at the 0.02 s step).
#pragma once

#include <limits>

#include "platform/physics/joint.h"

namespace zen {

enum class ConfigurableJointMotion { Locked, Limited, Free };
enum class RotationDriveMode { XYAndZ, Slerp };

/// A limit: degrees for angular axes, metres for the linear limit.
struct SoftJointLimit {
  float limit = 0;
  float bounciness = 0;
  float contactDistance = 0;
};

/// A drive: a spring towards the target with a damper, capped at maximumForce.
struct JointDrive {
  float positionSpring = 0;
  float positionDamper = 0;
  float maximumForce = std::numeric_limits<float>::max();
};

class ConfigurableJoint : public Joint {
 public:
  /// The joint frame's y axis (z is x × y).
  Vec3 secondaryAxis() const { return secondaryAxis_; }
  void SetSecondaryAxis(const Vec3& a) {
    secondaryAxis_ = a;
    MarkDirty();
  }

  ConfigurableJointMotion xMotion() const { return motion_[0]; }
  ConfigurableJointMotion yMotion() const { return motion_[1]; }
  ConfigurableJointMotion zMotion() const { return motion_[2]; }
  ConfigurableJointMotion angularXMotion() const { return motion_[3]; }
  ConfigurableJointMotion angularYMotion() const { return motion_[4]; }
  ConfigurableJointMotion angularZMotion() const { return motion_[5]; }
  void SetXMotion(ConfigurableJointMotion m) { SetMotion(0, m); }
  void SetYMotion(ConfigurableJointMotion m) { SetMotion(1, m); }
  void SetZMotion(ConfigurableJointMotion m) { SetMotion(2, m); }
  void SetAngularXMotion(ConfigurableJointMotion m) { SetMotion(3, m); }
  void SetAngularYMotion(ConfigurableJointMotion m) { SetMotion(4, m); }
  void SetAngularZMotion(ConfigurableJointMotion m) { SetMotion(5, m); }
  /// Motion of axis 0..5 (x, y, z, angular x, y, z).
  ConfigurableJointMotion motion(int axis) const { return motion_[axis]; }
  void SetMotion(int axis, ConfigurableJointMotion m) {
    motion_[axis] = m;
    MarkDirty();
  }

  SoftJointLimit linearLimit() const { return linearLimit_; }
  void SetLinearLimit(const SoftJointLimit& l) {
    linearLimit_ = l;
    MarkDirty();
  }
  SoftJointLimit lowAngularXLimit() const { return lowAngularXLimit_; }
  void SetLowAngularXLimit(const SoftJointLimit& l) {
    lowAngularXLimit_ = l;
    MarkDirty();
  }
  SoftJointLimit highAngularXLimit() const { return highAngularXLimit_; }
  void SetHighAngularXLimit(const SoftJointLimit& l) {
    highAngularXLimit_ = l;
    MarkDirty();
  }
  /// Symmetric limit about y; at most 89 degrees (the middle Euler axis of the constraint).
  SoftJointLimit angularYLimit() const { return angularYLimit_; }
  void SetAngularYLimit(const SoftJointLimit& l) {
    angularYLimit_ = l;
    MarkDirty();
  }
  SoftJointLimit angularZLimit() const { return angularZLimit_; }
  void SetAngularZLimit(const SoftJointLimit& l) {
    angularZLimit_ = l;
    MarkDirty();
  }

  RotationDriveMode rotationDriveMode() const { return rotationDriveMode_; }
  void SetRotationDriveMode(RotationDriveMode m) {
    rotationDriveMode_ = m;
    MarkDriveDirty();
  }
  JointDrive angularXDrive() const { return angularXDrive_; }
  void SetAngularXDrive(const JointDrive& d) {
    angularXDrive_ = d;
    MarkDriveDirty();
  }
  JointDrive angularYZDrive() const { return angularYZDrive_; }
  void SetAngularYZDrive(const JointDrive& d) {
    angularYZDrive_ = d;
    MarkDriveDirty();
  }
  JointDrive slerpDrive() const { return slerpDrive_; }
  void SetSlerpDrive(const JointDrive& d) {
    slerpDrive_ = d;
    MarkDriveDirty();
  }
  /// Rotation the drives pull towards, in joint space, relative to the rest pose. As in the usual
  /// convention the body turns by the inverse: Inverse(desiredLocal) * restLocal (in joint space)
  /// turns the body to desiredLocal.
  Quat targetRotation() const { return targetRotation_; }
  void SetTargetRotation(const Quat& q) {
    targetRotation_ = q;
    MarkDriveDirty();
  }

 private:
  Vec3 secondaryAxis_{0, 1, 0};
  ConfigurableJointMotion motion_[6] = {ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                        ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                        ConfigurableJointMotion::Free, ConfigurableJointMotion::Free};
  SoftJointLimit linearLimit_, lowAngularXLimit_, highAngularXLimit_, angularYLimit_, angularZLimit_;
  RotationDriveMode rotationDriveMode_ = RotationDriveMode::XYAndZ;
  JointDrive angularXDrive_, angularYZDrive_, slerpDrive_;
  Quat targetRotation_;
};

}  // namespace zen
