// Joints in the Bullet world: registering them, building their constraints (configurable joints as
// 6-dof springs, character joints as cone-twists) and applying their drives.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/character_joint.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/internal/physics_impl.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"

namespace zen::internal {

void PhysicsImpl::AddJoint(Joint* j) {
  if (j->slot_) return;
  // Slots of removed joints are reused: ragdolls switch joints off and on in play.
  std::unique_ptr<JointSlot> s;
  if (j->spareSlot_) {
    s = std::move(j->spareSlot_);
  } else if (!freeJoints.empty()) {
    s = std::move(freeJoints.back());
    freeJoints.pop_back();
  } else {
    s = std::make_unique<JointSlot>();
  }
  s->joint = j;
  j->slot_ = s.get();
  joints.push_back(std::move(s));
  structureDirty = true;
}

void PhysicsImpl::RemoveJoint(Joint* j) {
  JointSlot* s = j->slot_;
  if (!s) return;
  if (s->constraint) world->removeConstraint(s->constraint.get());
  j->slot_ = nullptr;
  auto it = std::find_if(joints.begin(), joints.end(), [s](auto& p) { return p.get() == s; });
  std::unique_ptr<JointSlot> freed = std::move(*it);
  joints.erase(it);
  *freed = JointSlot{};
  if (!j->spareSlot_)
    j->spareSlot_ = std::move(freed);
  else
    freeJoints.push_back(std::move(freed));
}

void PhysicsImpl::MarkJointDirty(Joint* j, bool geometry) {
  if (!j->slot_) return;
  if (geometry) {
    j->slot_->dirty = true;
    structureDirty = true;
  }
  j->slot_->driveDirty = true;
}

void PhysicsImpl::DropConstraint(JointSlot& j) {
  if (j.constraint) world->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
  j.dirty = true;
}

namespace {
btMatrix3x3 JointBasis(const Vec3& axis, const Vec3& secondary) {
  Vec3 x = axis.Normalized();
  if (x.SqrLength() < 0.5f) x = Vec3::Right();
  Vec3 y = secondary - x * Dot(secondary, x);
  y = y.Normalized();
  if (y.SqrLength() < 0.5f)
    y = std::fabs(x.y) < 0.9f ? Cross(Vec3::Forward(), x).Normalized() : Cross(x, Vec3::Right()).Normalized();
  Vec3 z = Cross(x, y);
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}
constexpr float kDeg = kDeg2Rad;
}  // namespace

void PhysicsImpl::BuildJoint(JointSlot& j) {
  DropConstraint(j);
  j.dirty = false;
  Joint& jt = *j.joint;
  Rigidbody* own = jt.GetComponent<Rigidbody>();
  if (!own || !own->slot_ || !own->slot_->inWorld) {
    if (!own)
      Log::Warningf("Joint on %s needs a Rigidbody on the same object", jt.gameObject().name().c_str());
    return;
  }
  Rigidbody* other = jt.connectedBody();
  BodySlot* sb = other && other->slot_ && other->slot_->inWorld ? other->slot_ : nullptr;
  if (other && !sb) return;  // connected body not simulated yet: built when it is
  if (other == own) {
    Log::Warningf("Joint on %s is connected to its own body", jt.gameObject().name().c_str());
    return;
  }
  BodySlot* sa = own->slot_;
  btRigidBody& A = *sa->body;
  btRigidBody& B = sb ? *sb->body : btTypedConstraint::getFixedBody();
  const Transform& t = jt.transform();
  Vec3 anchorW = t.TransformPoint(jt.anchor());

  auto* cj = dynamic_cast<ConfigurableJoint*>(&jt);
  Vec3 secondary = cj                                   ? cj->secondaryAxis()
                   : dynamic_cast<CharacterJoint*>(&jt) ? static_cast<CharacterJoint&>(jt).swingAxis()
                                                        : Vec3::Up();
  btMatrix3x3 basis = btMatrix3x3(ToBt(t.rotation())) * JointBasis(jt.axis(), secondary);
  btTransform frameW(basis, ToBt(anchorW));
  btTransform frameBW = frameW;
  // A body the game has moved since the last step (and a kinematic body, whose Bullet pose is
  // last step's until the step carries it to its target) is taken where it stands now.
  auto poseOf = [](BodySlot& s) -> btTransform {
    const Transform& bt = s.rb->transform();
    if (!s.rb->isKinematic_ && bt.changeVersion() == s.version) return s.body->getWorldTransform();
    return ToBt(bt.position(), bt.rotation()) * s.com;
  };
  btTransform frameA = poseOf(*sa).inverse() * frameW;
  btTransform frameB;
  if (sb && jt.keepsRestPose_ && jt.hasRest_) {
    // Built again as it was first built: the connected body where it stood against this one then.
    const btTransform objB = ToBt(t.position(), t.rotation()) * ToBt(jt.restPosition_, jt.restRotation_);
    if (jt.autoConfigureConnectedAnchor())
      jt.connectedAnchor_ = FromBt(objB.inverse() * ToBt(anchorW));
    else
      frameBW.setOrigin(objB * ToBt(jt.connectedAnchor()));
    frameB = (objB * sb->com).inverse() * frameBW;
  } else {
    if (jt.autoConfigureConnectedAnchor()) {
      jt.connectedAnchor_ = other ? other->transform().InverseTransformPoint(anchorW) : anchorW;
    } else {
      frameBW.setOrigin(
          ToBt(other ? other->transform().TransformPoint(jt.connectedAnchor()) : jt.connectedAnchor()));
    }
    frameB = sb ? poseOf(*sb).inverse() * frameBW : frameBW;
    if (sb) {  // taken whether kept or not, so that keeping may be asked for later
      const Transform& ot = other->transform();
      const btTransform rest =
          ToBt(t.position(), t.rotation()).inverse() * ToBt(ot.position(), ot.rotation());
      jt.restPosition_ = FromBt(rest.getOrigin());
      jt.restRotation_ = FromBt(rest.getRotation());
      jt.hasRest_ = true;
    }
  }

  std::unique_ptr<btTypedConstraint> c;
  if (cj) {
    auto d6 = std::make_unique<btGeneric6DofSpring2Constraint>(A, B, frameA, frameB, RO_XYZ);
    float lin = std::max(cj->linearLimit().limit, 0.f);
    for (int i = 0; i < 3; ++i) {
      switch (cj->motion(i)) {
        case ConfigurableJointMotion::Locked:
          d6->setLimit(i, 0, 0);
          break;
        case ConfigurableJointMotion::Limited:
          d6->setLimit(i, -lin, lin);
          break;
        case ConfigurableJointMotion::Free:
          d6->setLimit(i, 1, -1);
          break;
      }
    }
    float lo[3] = {cj->lowAngularXLimit().limit * kDeg,
                   -std::min(std::fabs(cj->angularYLimit().limit), 89.f) * kDeg,
                   -std::fabs(cj->angularZLimit().limit) * kDeg};
    float hi[3] = {cj->highAngularXLimit().limit * kDeg, -lo[1], -lo[2]};
    for (int i = 0; i < 3; ++i) {
      switch (cj->motion(3 + i)) {
        case ConfigurableJointMotion::Locked:
          d6->setLimit(3 + i, 0, 0);
          break;
        case ConfigurableJointMotion::Limited:
          d6->setLimit(3 + i, std::min(lo[i], hi[i]), std::max(lo[i], hi[i]));
          break;
        case ConfigurableJointMotion::Free:
          d6->setLimit(3 + i, 1, -1);
          break;
      }
    }
    c = std::move(d6);
  } else if (auto* ch = dynamic_cast<CharacterJoint*>(&jt)) {
    // Cone-twist frames: twist about x (axis), first swing about z (swingAxis).
    btMatrix3x3 cb = btMatrix3x3(ToBt(t.rotation())) * JointBasis(jt.axis(), ch->swingAxis());
    btMatrix3x3 twisted(cb[0][0], cb[0][2], -cb[0][1], cb[1][0], cb[1][2], -cb[1][1], cb[2][0], cb[2][2],
                        -cb[2][1]);
    btTransform fw(twisted, ToBt(anchorW));
    btTransform fbw = fw;
    fbw.setOrigin(frameBW.getOrigin());
    auto ct = std::make_unique<btConeTwistConstraint>(A, B, A.getWorldTransform().inverse() * fw,
                                                      sb ? B.getWorldTransform().inverse() * fbw : fbw);
    float twist = std::max(std::fabs(ch->lowTwistLimit().limit), std::fabs(ch->highTwistLimit().limit));
    ct->setLimit(std::fabs(ch->swing1Limit().limit) * kDeg, std::fabs(ch->swing2Limit().limit) * kDeg,
                 twist * kDeg);
    c = std::move(ct);
  } else {
    return;
  }
  float brk = std::min(jt.breakForce(), jt.breakTorque());
  if (std::isfinite(brk)) c->setBreakingImpulseThreshold(brk * Time::fixedDeltaTime());
  c->setUserConstraintPtr(&j);
  // The solver meets an island's joints in the order they were first built, however often they
  // left the world and came back since (a ragdoll's level of detail): the order moves results,
  // and Bullet's own list is reshuffled by every removal.
  if (jt.buildOrder_ == 0) jt.buildOrder_ = ++jointsBuilt;
  c->setUserConstraintType(jt.buildOrder_);
  world->addConstraint(c.get(), !jt.enableCollision());
  j.constraint = std::move(c);
  j.a = sa;
  j.b = sb;
  j.driveDirty = true;
  A.activate(true);
  if (sb) B.activate(true);
}

void PhysicsImpl::ApplyDrive(JointSlot& j) {
  j.driveDirty = false;
  auto* cj = dynamic_cast<ConfigurableJoint*>(j.joint);
  if (!cj || !j.constraint) return;
  auto& d6 = static_cast<btGeneric6DofSpring2Constraint&>(*j.constraint);
  btVector3 target;
  btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToBt(cj->targetRotation().Normalized())),
                                                   target);
  bool slerp = cj->rotationDriveMode() == RotationDriveMode::Slerp;
  for (int i = 0; i < 3; ++i) {
    JointDrive d = slerp ? cj->slerpDrive() : (i == 0 ? cj->angularXDrive() : cj->angularYZDrive());
    bool on = cj->motion(3 + i) != ConfigurableJointMotion::Locked &&
              (d.positionSpring > 0 || d.positionDamper > 0);
    d6.enableMotor(3 + i, on);
    if (!on) continue;
    // A velocity servo towards the target: the spring sets the strength (its torque at one radian,
    // capped by maximumForce), spring over damper the speed. Stiff springs stay stable at 0.02 s.
    float speed = d.positionDamper > 0 ? std::clamp(d.positionSpring / d.positionDamper, 0.5f, 50.f) : 50.f;
    float force = std::min(d.maximumForce, d.positionSpring > 0 ? d.positionSpring : d.positionDamper);
    d6.setServo(3 + i, d.positionSpring > 0);
    d6.setServoTarget(3 + i, target[i]);
    d6.setTargetVelocity(3 + i, d.positionSpring > 0 ? speed : 0);
    d6.setMaxMotorForce(3 + i, force);
  }
  j.a->body->activate();
}

}  // namespace zen::internal
