// Puppet figures: two facing crowds of soldiers in which a tenth lie knocked over at any time
// (pushed, lying, standing up again), the mix a battle keeps up. Reports the whole fixed step and
// its ratio to the time Bullet itself spent stepping.
#include <memory>
#include <vector>

#include "bench.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/puppet/humanoid_rig.h"
#include "platform/puppet/puppet.h"
#include "platform/puppet/puppet_builder.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace {

using namespace zen;

struct CrowdSoldier {
  Puppet* puppet = nullptr;
  Vec3 facing;
  float phase = 0;  // seconds into its 40 s cycle: pushed at 0, full pin at 2.6, fighting pin at 4
};

constexpr float kCycle = 40;  // one push per soldier every 40 s keeps about 4 s in 40 down

void RunCrowd(int n) {
  Time::Reset();
  auto world = std::make_unique<World>();
  world->MakeCurrent();
  GameObject* ground = GameObject::Create("Ground");
  ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
  ground->transform().SetPosition({0, -0.5f, 0});

  std::vector<CrowdSoldier> soldiers;
  const int perRow = 20;
  for (int i = 0; i < n; ++i) {
    int side = i % 2, k = i / 2, row = k / perRow, col = k % perRow;
    float dir = side == 0 ? 1.f : -1.f;
    Vec3 at{(col - perRow / 2) * 1.0f, 0, -dir * (1.0f + row * 1.0f)};
    GameObject* root = GameObject::Create("Soldier");
    root->transform().SetPositionAndRotation(at, Quat::LookRotation({0, 0, dir}));
    HumanoidRig rig = HumanoidRig::Create(&root->transform());
    GameObject* p = GameObject::Create("Puppet", &root->transform());
    CrowdSoldier s;
    s.puppet = PuppetBuilder::Build(*p, *rig.root, rig.muscles);
    s.puppet->SetPinWeight(0.5f);
    s.facing = {0, 0, dir};
    s.phase = kCycle * float(i) / float(n);
    soldiers.push_back(s);
  }
  auto& physics = world->GetOrAddSubsystem<PhysicsWorld>();

  auto tick = [&] {
    for (auto& s : soldiers) {
      float before = s.phase;
      s.phase += 0.02f;
      if (s.phase >= kCycle) s.phase -= kCycle;
      if (before > s.phase) {  // wrapped: knocked back towards its own side
        s.puppet->SetPinWeight(0.5f);
        s.puppet->AddForce(HumanoidRig::Spine, (Vec3{0, 0.2f, 0} - s.facing) * 150.f);
      } else if (before < 2.6f && s.phase >= 2.6f) {
        s.puppet->SetPinWeight(1);
      } else if (before < 4 && s.phase >= 4) {
        s.puppet->SetPinWeight(0.5f);
      }
    }
    world->Frame(0.02f);
  };
  for (int i = 0; i < 250; ++i) tick();  // reach the steady mix of standing and fallen soldiers

  const int steps = 250;
  double total = 0, bullet = 0;
  int simulated = 0;
  for (int i = 0; i < steps; ++i) {
    total += zen::bench::Seconds(tick);
    bullet += physics.lastSimulationSeconds();
    for (auto& s : soldiers) simulated += s.puppet->isFollowing() ? 0 : 1;
  }
  char name[64];
  snprintf(name, sizeof name, "puppet.step_%d.ms", n);
  zen::bench::Report(name, total / steps * 1000, "ms");
  snprintf(name, sizeof name, "puppet.step_%d.ratio", n);
  zen::bench::Report(name, bullet > 0 ? total / bullet : 0, "x");
  snprintf(name, sizeof name, "puppet.step_%d.simulated_share", n);
  zen::bench::Report(name, double(simulated) / steps / n, "");
}

}  // namespace

ZEN_FIGURE(puppet_step) {
  for (int n : {50, 100, 200, 400}) RunCrowd(n);
}
