// A small battlefield for puppet tests: a ground plane and soldiers built from the humanoid rig.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/puppet/humanoid_rig.h"
#include "platform/puppet/puppet.h"
#include "platform/puppet/puppet_builder.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace zen::test {

/// One soldier: the unit's root, its animated character (rig) and its puppet.
struct Soldier {
  GameObject* root = nullptr;
  HumanoidRig rig;
  Puppet* puppet = nullptr;

  Transform& bone(HumanoidRig::Bone b) const { return *rig.bones[b]; }
  Transform& muscle(HumanoidRig::Bone b) const { return *puppet->muscles()[size_t(b)].transform; }
};

class PuppetFixture : public ::testing::Test {
 protected:
  PuppetFixture() {
    Time::Reset();
    world = std::make_unique<World>();
    world->MakeCurrent();
    GameObject* ground = GameObject::Create("Ground");
    ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    ground->transform().SetPosition({0, -0.5f, 0});
  }

  Soldier MakeSoldier(const Vec3& at = {}, const Quat& facing = {}) {
    Soldier s;
    s.root = GameObject::Create("Soldier");
    s.root->transform().SetPositionAndRotation(at, facing);
    s.rig = HumanoidRig::Create(&s.root->transform());
    GameObject* p = GameObject::Create("Puppet", &s.root->transform());
    s.puppet = PuppetBuilder::Build(*p, *s.rig.root, s.rig.muscles);
    return s;
  }

  /// Runs `steps` frames of one physics step each.
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) world->Frame(0.02f);
  }

  PhysicsWorld& physics() { return world->GetOrAddSubsystem<PhysicsWorld>(); }

  std::unique_ptr<World> world;
};

/// Largest distance between a muscle and its bone.
inline float PoseError(const Puppet& p) {
  float e = 0;
  for (auto& m : p.muscles()) e = std::max(e, Distance(m.transform->position(), m.target->position()));
  return e;
}

}  // namespace zen::test
