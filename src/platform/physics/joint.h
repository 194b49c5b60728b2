// Joint: ties the rigid body on its object to a connected body, or to the world when there is none.
// The joint frame: x along `axis`, anchored at `anchor` (local space). Changing the connected
// body rebuilds the joint with the current poses as its rest pose. A joint whose force or torque
// exceeds breakForce / breakTorque breaks: "OnJointBreak" (float: the break force) goes to its
// object and the joint component is destroyed.
#pragma once

#include <limits>
#include <memory>

#include "platform/physics/rigidbody.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace zen {

class Rigidbody;
namespace internal {
struct JointSlot;
struct PhysicsImpl;
}  // namespace internal

class Joint : public Component {
 public:
  Joint();
  /// Copies settings (the connected body is redirected by Instantiate when it is in the copy).
  Joint(const Joint& o);
  ~Joint() override;

  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  /// Takes effect at the next step (the constraint is rebuilt).
  void SetConnectedBody(Rigidbody* rb);
  Vec3 anchor() const { return anchor_; }
  void SetAnchor(const Vec3& a);
  /// Anchor in the connected body's local space (world space without a body).
  Vec3 connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(const Vec3& a);
  /// When set (the default) the connected anchor is computed so the joint starts where it stands.
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  void SetAutoConfigureConnectedAnchor(bool a);
  Vec3 axis() const { return axis_; }
  void SetAxis(const Vec3& a);
  float breakForce() const { return breakForce_; }
  void SetBreakForce(float f);
  float breakTorque() const { return breakTorque_; }
  void SetBreakTorque(float t);
  /// Whether the two joined bodies collide with each other.
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool e);
  /// Configurable joints: when not negative, after each step a connected body that has drifted
  /// farther than this from the anchor is moved back to this distance and takes the velocity of
  /// the anchor. For ties that must hold against fast moves, which the solver alone lets stretch.
  float projectionDistance() const { return projectionDistance_; }
  void SetProjectionDistance(float d) { projectionDistance_ = d; }

  /// When set, the joint is built again with the rest pose it was first built in (the connected
  /// body where it stood against this one then) whenever it is rebuilt or enabled again, instead
  /// of the poses of that moment: a ragdoll that leaves the physics world in one pose and comes
  /// back in another keeps its joints' limits and drives. Changing the connected body, anchors or
  /// axis takes the poses of the moment again. Off by default; may be set after the first build.
  bool keepsRestPose() const { return keepsRestPose_; }
  void SetKeepsRestPose(bool keep) { keepsRestPose_ = keep; }

  void OnEnable() override;
  void OnDisable() override;

  internal::JointSlot* slot_ = nullptr;
  // The joint's own registration record, made with the component: a joint switched on in play
  // (a weapon holder let loose) registers without allocating. Held by the physics world while
  // registered.
  std::unique_ptr<internal::JointSlot> spareSlot_;

 protected:
  /// Geometry or limits changed: rebuild before the next step.
  void MarkDirty();
  /// Only drive settings changed: re-apply them before the next step.
  void MarkDriveDirty();

 private:
  friend struct internal::PhysicsImpl;
  Ref<Rigidbody> connectedBody_;
  Vec3 anchor_;
  Vec3 connectedAnchor_;
  Vec3 axis_{1, 0, 0};
  float breakForce_ = std::numeric_limits<float>::infinity();
  float breakTorque_ = std::numeric_limits<float>::infinity();
  bool autoConfigureConnectedAnchor_ = true;
  bool enableCollision_ = false;
  float projectionDistance_ = -1;
  bool keepsRestPose_ = false;
  bool hasRest_ = false;  // run-time: the rest pose below is taken
  int buildOrder_ = 0;    // run-time: the place of its first build among the world's joints
  Vec3 restPosition_;     // the connected body's object pose in this object's frame
  Quat restRotation_;
};

}  // namespace zen
