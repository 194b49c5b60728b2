/*
 * Builds a puppet's physical muscles from a list of bone definitions. The whole list is checked
 * before anything is added, so bad data leaves the puppet object untouched. Each muscle then gets
 * its object, collider, body and, below the root, its joint, and is added to the puppet before the
 * next one starts, because later muscles look up their parent there.
 */
#include "platform/puppet/puppet_builder.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/sphere_collider.h"
#include "platform/puppet/muscle_collision_receiver.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"

namespace zen {

namespace {

/// Rotation taking the joint frame (x = axis, y = secondary axis) into the muscle's frame.
Quat JointFrame(const Vec3& axis, const Vec3& secondary) {
  Vec3 x = axis.Normalized();
  // A unit axis has squared length 1, so a value below 0.5 means the axis could not be normalised.
  if (x.SqrLength() < 0.5f) x = Vec3::Right();
  Vec3 y = secondary - x * Dot(secondary, x);
  // A secondary axis parallel to x leaves nothing after the projection. With axis (0,1,0) and
  // secondary (0,2,0), y is zero and |x.y| is 1, so Right is taken, as Up would be parallel again.
  if (y.SqrLength() < 1e-6f) y = std::abs(x.y) < 0.9f ? Vec3::Up() : Vec3::Right();
  y = (y - x * Dot(y, x)).Normalized();
  Vec3 z = Cross(x, y);
  return Quat::LookRotation(z, y);
}

Collider* AddCollider(GameObject& go, const ColliderShape& s) {
  switch (s.kind) {
    case ColliderShape::Sphere: {
      auto* c = go.AddComponent<SphereCollider>();
      c->SetRadius(s.radius);
      c->SetCenter(s.center);
      return c;
    }
    case ColliderShape::Capsule: {
      auto* c = go.AddComponent<CapsuleCollider>();
      c->SetRadius(s.radius);
      c->SetHeight(s.height);
      c->SetDirection(s.direction);
      c->SetCenter(s.center);
      return c;
    }
    default: {
      auto* c = go.AddComponent<BoxCollider>();
      c->SetSize(s.size);
      c->SetCenter(s.center);
      return c;
    }
  }
}

}  // namespace

Puppet* PuppetBuilder::Build(GameObject& puppetObject, Transform& targetRoot,
                             const std::vector<MuscleDef>& defs, const PuppetDef& def) {
  for (size_t i = 0; i < defs.size(); ++i) {
    if (!defs[i].bone) {
      Log::Errorf("PuppetBuilder: muscle %zu of '%s' has no bone", i, puppetObject.name().c_str());
      return nullptr;
    }
    // Muscle 2 may name parent 0 or 1, but not 2, 3 or -1.
    if (defs[i].parent >= int(i) || (i > 0 && defs[i].parent < 0) || (i == 0 && defs[i].parent != -1)) {
      Log::Errorf(
          "PuppetBuilder: muscle %zu of '%s' needs a parent listed before it (only the first is the root)", i,
          puppetObject.name().c_str());
      return nullptr;
    }
  }
  auto* puppet = puppetObject.AddComponent<Puppet>();
  puppet->SetTargetRoot(&targetRoot);
  for (size_t i = 0; i < defs.size(); ++i) {
    const MuscleDef& d = defs[i];
    // Muscles are direct children of the puppet object and do not copy the bones' nesting; the
    // hierarchy lives in the parent indices and joints.
    GameObject* go = GameObject::Create(d.bone->gameObject().name(), &puppetObject.transform());
    go->transform().SetPositionAndRotation(d.bone->position(), d.bone->rotation());
    go->SetLayer(i == 0 ? def.rootLayer : def.muscleLayer);

    Muscle m;
    m.target = d.bone;
    m.transform = &go->transform();
    m.parentIndex = d.parent;
    m.group = d.group;
    m.collider = AddCollider(*go, d.shape);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(d.mass);
    rb->SetDrag(def.drag);
    rb->SetAngularDrag(def.angularDrag);
    m.rigidbody = rb;
    m.jointFrame = JointFrame(d.axis, d.secondaryAxis);
    if (d.parent >= 0) {
      auto* j = go->AddComponent<ConfigurableJoint>();
      j->SetAxis(d.axis);
      j->SetSecondaryAxis(d.secondaryAxis);
      j->SetAnchor({});
      for (int a = 0; a < 3; ++a) j->SetMotion(a, ConfigurableJointMotion::Locked);
      for (int a = 3; a < 6; ++a) j->SetMotion(a, ConfigurableJointMotion::Limited);
      j->SetLowAngularXLimit({d.lowTwist});
      j->SetHighAngularXLimit({d.highTwist});
      j->SetAngularYLimit({d.swing1});
      j->SetAngularZLimit({d.swing2});
      j->SetRotationDriveMode(RotationDriveMode::XYAndZ);
      // The parent's body exists already, since the check above forces it earlier in the list.
      j->SetConnectedBody(puppet->muscles()[size_t(d.parent)].rigidbody.get());
      m.joint = j;
    }
    auto* receiver = go->AddComponent<MuscleCollisionReceiver>();
    receiver->puppet = puppet;
    // Must equal the muscle's place in the puppet's list, the same numbering the parent indices
    // use.
    receiver->muscleIndex = int(i);
    puppet->AddMuscle(m);
  }
  return puppet;
}

}  // namespace zen
