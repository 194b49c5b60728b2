// Navigation figures: a battle's worth of agents walking through each other, and the level bake.
#include <algorithm>
#include <vector>

#include "bench.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

namespace {

using namespace zen;

// The 24 x 60 battlefield with a few rocks.
NavBuildInput Battlefield() {
  NavBuildInput in;
  in.vertices = {{-12, 0, -30}, {-12, 0, 30}, {12, 0, 30}, {12, 0, -30}};
  in.indices = {0, 1, 2, 0, 2, 3};
  in.obstacles.push_back({{{-6, 0.5f, 0}, {1, 1, 1}, Quat{}}});
  in.obstacles.push_back({{{6, 0.5f, 4}, {1.5f, 1, 0.5f}, Quat::Euler(0, 30, 0)}});
  in.obstacles.push_back({{{0, 0.5f, -8}, {0.75f, 1, 0.75f}, Quat{}}});
  in.obstacles.push_back({{{-3, 0.5f, 10}, {2, 1, 0.5f}, Quat::Euler(0, -20, 0)}});
  return in;
}

struct Battle {
  double meanMs = 0, worstMs = 0, allocsPerUpdate = 0;
};

// Two groups of 200 facing each other across the field, each soldier walking to its mirror
// point on the far side, so that the groups meet and pass through each other in the middle.
Battle RunBattle(const NavCrowdSettings& crowd) {
  Time::Reset();
  World world;
  NavSystem& nav = world.GetOrAddSubsystem<NavSystem>();
  nav.SetCrowdSettings(crowd);
  nav.Bake(Battlefield());
  std::vector<NavMeshAgent*> agents;
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 200; ++i) {
      const float x = -9.5f + float(i % 20), z = (side ? 1 : -1) * (18.f + float(i / 20));
      GameObject* go = GameObject::Create("soldier");
      go->transform().SetPosition({x, 0, z});
      auto* a = go->AddComponent<NavMeshAgent>();
      a->SetSpeed(3.5f);
      a->SetRadius(0.35f);
      a->SetAcceleration(3.4028235e38f);
      agents.push_back(a);
    }
  for (NavMeshAgent* a : agents) {
    const Vec3 p = a->transform().position();
    a->SetDestination({p.x, 0, -p.z});
  }
  const float dt = 1.f / 60.f;
  for (int i = 0; i < 30; ++i) nav.Step(dt);  // paths planned, groups under way
  Battle b;
  const int updates = 600;  // 10 s: the approach, the meeting and the passing
  const long long allocs0 = bench::AllocationCount();
  double total = 0;
  for (int i = 0; i < updates; ++i) {
    const double s = bench::Seconds([&] { nav.Step(dt); });
    total += s;
    b.worstMs = std::max(b.worstMs, s * 1e3);
  }
  b.allocsPerUpdate = double(bench::AllocationCount() - allocs0) / updates;
  b.meanMs = total * 1e3 / updates;
  return b;
}

}  // namespace

ZEN_FIGURE(nav_agents) {
  Log::SetEcho(false);
  const Battle tuned = RunBattle(NavCrowdSettings{});
  bench::Report("nav.agents_400.ms", tuned.meanMs, "ms");
  bench::Report("nav.agents_400.worst_ms", tuned.worstMs, "ms");
  bench::Report("nav.agents_400.allocs_per_update", tuned.allocsPerUpdate, "allocs");
  // The crowd as Detour's demo sets it up: fine sampling for everyone, every update.
  NavCrowdSettings full;
  full.avoidanceInterval = 1;
  full.avoidanceQuality = 3;
  full.neighbourRangeRadii = 12;
  const Battle dear = RunBattle(full);
  bench::Report("nav.agents_400_full_avoidance.ms", dear.meanMs, "ms");
  Log::SetEcho(true);
}

ZEN_FIGURE(nav_bake) {
  const NavBuildInput in = Battlefield();
  const double s = bench::MedianSeconds(7, [&] { NavMeshData::Bake(in, {}); });
  bench::Report("nav.bake.ms", s * 1e3, "ms");
}
