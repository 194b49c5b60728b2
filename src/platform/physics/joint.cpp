/*
 * Holds a joint's settings and tells the physics world when they change. Enabling registers the
 * joint; disabling or destroying it takes the registration back. Setters store the value first and
 * then mark the joint dirty, so its constraint is rebuilt later with all the changes made by then.
 * Those that alter the joint's geometry also drop the stored rest pose.
 */
#include "platform/physics/joint.h"

#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"

namespace zen {

namespace {
internal::PhysicsImpl* ImplOf(const Component& c) {
  auto* pw = c.gameObject().world().GetSubsystem<PhysicsWorld>();
  return pw ? &pw->impl() : nullptr;
}
}  // namespace

Joint::Joint() : spareSlot_(std::make_unique<internal::JointSlot>()) {}

// Slot, rest pose and build order keep their defaults: the copy starts unregistered, with a spare
// slot of its own and no rest pose taken.
Joint::Joint(const Joint& o)
    : Component(o),
      spareSlot_(std::make_unique<internal::JointSlot>()),
      connectedBody_(o.connectedBody_),
      anchor_(o.anchor_),
      connectedAnchor_(o.connectedAnchor_),
      axis_(o.axis_),
      breakForce_(o.breakForce_),
      breakTorque_(o.breakTorque_),
      autoConfigureConnectedAnchor_(o.autoConfigureConnectedAnchor_),
      enableCollision_(o.enableCollision_),
      projectionDistance_(o.projectionDistance_),
      keepsRestPose_(o.keepsRestPose_) {}

Joint::~Joint() {
  if (slot_)
    if (auto* impl = ImplOf(*this)) impl->RemoveJoint(this);
}

void Joint::OnEnable() { gameObject().world().GetOrAddSubsystem<PhysicsWorld>().impl().AddJoint(this); }

void Joint::OnDisable() {
  if (auto* impl = ImplOf(*this)) impl->RemoveJoint(this);
}

void Joint::MarkDirty() {
  if (slot_)
    if (auto* impl = ImplOf(*this)) impl->MarkJointDirty(this, true);
}

void Joint::MarkDriveDirty() {
  if (slot_)
    if (auto* impl = ImplOf(*this)) impl->MarkJointDirty(this, false);
}

void Joint::SetConnectedBody(Rigidbody* rb) {
  // Setting the same body again must not drop the rest pose or cause a rebuild.
  if (connectedBody_.get() == rb) return;
  connectedBody_ = rb;
  hasRest_ = false;
  MarkDirty();
}

void Joint::SetAnchor(const Vec3& a) {
  anchor_ = a;
  hasRest_ = false;
  MarkDirty();
}
void Joint::SetConnectedAnchor(const Vec3& a) {
  connectedAnchor_ = a;
  hasRest_ = false;
  MarkDirty();
}
void Joint::SetAutoConfigureConnectedAnchor(bool a) {
  autoConfigureConnectedAnchor_ = a;
  hasRest_ = false;
  MarkDirty();
}
void Joint::SetAxis(const Vec3& a) {
  axis_ = a;
  hasRest_ = false;
  MarkDirty();
}
// hasRest_ stays set, since a break limit does not change the pose: a joint that keeps its rest
// pose can be rebuilt in the old one.
void Joint::SetBreakForce(float f) {
  breakForce_ = f;
  MarkDirty();
}
void Joint::SetBreakTorque(float t) {
  breakTorque_ = t;
  MarkDirty();
}
void Joint::SetEnableCollision(bool e) {
  enableCollision_ = e;
  MarkDirty();
}

}  // namespace zen
