// Battle figures: the whole headless frame of a battle of template soldiers, the target search and
// the camera follow included. A 40-against-40 charge of swordsmen at display rate, and melee armies
// of 50, 100 and 200 a side fighting at one fixed step per frame, with the share Bullet takes.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_controller.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/player_view.h"
#include "battle/soldier_builder.h"
#include "battle_field.h"
#include "bench.h"
#include "camera/camera_controller.h"
#include "core/controller.h"
#include "core/game_controller.h"
#include "core/global_data.h"
#include "levels/game_layers.h"
#include "levels/player_controller.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/puppet/puppet.h"
#include "platform/puppet/puppet_system.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/random.h"
#include "platform/scene/resources.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "scene/battle_scene.h"

namespace {

using zen::bench::BattleField;
using zen::bench::Placement;

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

ZEN_FIGURE(battle_frame) {
  constexpr int kPerSide = 40;
  constexpr float kFrame = 1 / 60.f;
  BattleField field(20);
  for (int i = 0; i < 2 * kPerSide; ++i) {
    const bool self = i % 2 == 0;
    const int k = i / 2;
    if (!field.Place({"Swordsman",
                      self,
                      {-14.f + float(k % 10) * 3.1f, 0, (self ? -12.f : 6.f) + float(k / 10) * 1.6f}}))
      return;
  }
  field.Begin(30, kFrame);

  // The charge and the meeting: every frame of four seconds of battle.
  std::vector<double> ms;
  ms.reserve(240);
  const long long allocs0 = zen::bench::AllocationCount();
  for (int i = 0; i < 240; ++i)
    ms.push_back(zen::bench::Seconds([&] { field.world().Frame(kFrame); }) * 1000);
  const double allocsPerFrame = double(zen::bench::AllocationCount() - allocs0) / 240;
  zen::bench::Report("battle.frame_40v40.ms", Median(ms), "ms");
  zen::bench::Report("battle.frame_40v40.allocs_per_frame", allocsPerFrame, "allocs");
  // The first blows grow the pools (routines, tweens, joint slots, child lists); the next four
  // seconds of the same battle show what is left once they have grown.
  const long long allocs1 = zen::bench::AllocationCount();
  for (int i = 0; i < 240; ++i) field.world().Frame(kFrame);
  zen::bench::Report("battle.frame_40v40.later_allocs_per_frame",
                     double(zen::bench::AllocationCount() - allocs1) / 240, "allocs");
}

// n melee soldiers a side in rows of 20 facing each other 4 m apart, the troop types mixed; the
// warm-up lets the front rows meet, the measured frames are the melee itself (swings, knock-overs,
// lying ragdolls getting up), one fixed step per frame.
struct Melee {
  double stepMs = 0, bulletMs = 0, gameUsPerUnit = 0;
  double simulated = 0, simulatedLiving = 0, inWorld = 0, objects = 0, boxUpdates = 0, constraints = 0,
         entries = 0;
  double aliveShare = 0, simulatedShare = 0;
};

Melee RunMelee(int n, bool levelOfDetail) {
  static const char* const kTroops[] = {"Swordsman",    "Clubber",     "Boxer",
                                        "ShieldBearer", "Pitchforker", "Samurai"};
  constexpr int kRow = 20;
  constexpr float kStep = 0.02f;
  constexpr int kWarmUp = 100, kFrames = 300;
  Melee out;
  BattleField field(n > 200 ? 60 : 40, levelOfDetail);
  for (int i = 0; i < 2 * n; ++i) {
    const bool self = i % 2 == 0;
    const int k = i / 2, row = k / kRow, col = k % kRow;
    const float z = (2.f + float(row) * 1.6f) * (self ? -1.f : 1.f);
    const zen::Vec3 at{(float(col) - (kRow - 1) * 0.5f) * 1.6f + (row % 2 ? 0.4f : 0.f), 0, z};
    if (!field.Place({kTroops[(k + row) % 6], self, at})) return out;
  }
  field.Begin(10, kStep);
  for (int i = 0; i < kWarmUp; ++i) field.world().Frame(kStep);

  auto& physics = field.world().GetOrAddSubsystem<zen::PhysicsWorld>();
  auto& puppets = field.world().GetOrAddSubsystem<zen::PuppetSystem>();
  std::vector<double> ms, bulletMs, gameUs;
  ms.reserve(kFrames);
  bulletMs.reserve(kFrames);
  gameUs.reserve(kFrames);
  const int entries0 = puppets.worldEntries();
  std::vector<zen::Ref<zen::Puppet>> all;
  for (zen::Puppet* p : field.world().FindObjectsOfType<zen::Puppet>()) all.emplace_back(p);
  for (int i = 0; i < kFrames; ++i) {
    const int alive = std::max(1, field.Alive(true) + field.Alive(false));
    const double frame = zen::bench::Seconds([&] { field.world().Frame(kStep); }) * 1000;
    const double bullet = physics.lastSimulationSeconds() * 1000;
    ms.push_back(frame);
    bulletMs.push_back(bullet);
    gameUs.push_back((frame - bullet) * 1000 / alive);
    out.simulated += puppets.simulatedCount();
    for (const auto& p : all) out.simulatedLiving += p && p->isAlive() && p->isSimulated() ? 1 : 0;
    out.inWorld += puppets.inWorldCount();
    out.objects += physics.objectCount();
    out.boxUpdates += physics.activeObjectCount();
    out.constraints += physics.constraintCount();
  }
  out.entries = double(puppets.worldEntries() - entries0) / kFrames;
  out.stepMs = Median(ms);
  out.bulletMs = Median(bulletMs);
  out.gameUsPerUnit = Median(gameUs);
  for (double* v :
       {&out.simulated, &out.simulatedLiving, &out.inWorld, &out.objects, &out.boxUpdates, &out.constraints})
    *v /= kFrames;
  out.simulatedShare = puppets.count() ? out.simulated / double(puppets.count()) : 0;
  out.aliveShare = double(field.Alive(true) + field.Alive(false)) / (2 * n);
  return out;
}

void ReportMelee(int n, const Melee& m, const char* suffix) {
  char name[96];
  auto report = [&](const char* what, double value, const char* unit) {
    std::snprintf(name, sizeof name, "battle.step_%dv%d%s.%s", n, n, suffix, what);
    zen::bench::Report(name, value, unit);
  };
  report("ms", m.stepMs, "ms");
  // The whole step over Bullet's own step, and the game's own share per living unit.
  report("ratio", m.bulletMs > 0 ? m.stepMs / m.bulletMs : 0, "x");
  report("game_us_per_unit", m.gameUsPerUnit, "us");
  // Census, per measured step: ragdolls simulated rather than following their animation (what
  // the solver pays for), puppets in the physics world, Bullet's objects, boxes updated, joints.
  report("simulated_ragdolls", m.simulated, "");
  report("simulated_share", m.simulatedShare, "");
  // Of them the living (struck, lying, getting up, or woken by a touch): the budget never
  // freezes those; the rest are corpses still falling or settling.
  report("simulated_living", m.simulatedLiving, "");
  report("puppets_in_world", m.inWorld, "");
  report("objects_in_world", m.objects, "");
  report("box_updates", m.boxUpdates, "");
  report("constraints", m.constraints, "");
  // Ragdolls that came back into the world per step (a blow, a touch, a swing of its own).
  report("world_entries", m.entries, "");
  // How much of the armies is still fighting at the end: a figure on a battle already decided
  // would flatter the step.
  report("alive_share", m.aliveShare, "");
}

// 100 a side of every kind, set out as RunMelee's armies: the front rows the melee, charging and
// bomb kinds, the rear third the archers, throwers and mages, so missiles are in flight over the
// melee. The ratio is against the melee battle's step of the same size in the same run.
void RunMixed(double meleeStep) {
  static const char* const kNear[] = {"Swordsman",        "Clubber",    "Boxer",     "ShieldBearer",
                                      "Pitchforker",      "Samurai",    "Berserker", "BoarRider",
                                      "MagicStickBearer", "BombCarrier"};
  static const char* const kFar[] = {"Archer",       "BalloonArcher", "SpearThrower",
                                     "StoneThrower", "PoisonThrower", "Sorcerer"};
  constexpr int n = 100, kRow = 20, kRanged = n / 3;
  constexpr float kStep = 0.02f;
  constexpr int kWarmUp = 400, kFrames = 300;
  BattleField field(40);
  for (int i = 0; i < 2 * n; ++i) {
    const bool self = i % 2 == 0;
    const int k = i / 2, row = k / kRow, col = k % kRow;
    const float z = (2.f + float(row) * 1.6f) * (self ? -1.f : 1.f);
    const zen::Vec3 at{(float(col) - (kRow - 1) * 0.5f) * 1.6f + (row % 2 ? 0.4f : 0.f), 0, z};
    const char* troop = k < n - kRanged ? kNear[(k + row) % 10] : kFar[(k + row) % 6];
    if (!field.Place({troop, self, at})) return;
  }
  field.Begin(10, kStep);
  for (int i = 0; i < kWarmUp; ++i) field.world().Frame(kStep);
  std::vector<double> ms;
  ms.reserve(kFrames);
  const long long allocs0 = zen::bench::AllocationCount();
  const long long bulletAllocs0 = zen::bench::BulletAllocationCount();
  zen::bench::TraceAllocations(true);
  for (int i = 0; i < kFrames; ++i)
    ms.push_back(zen::bench::Seconds([&] { field.world().Frame(kStep); }) * 1000);
  zen::bench::TraceAllocations(false);
  const double allocs = double(zen::bench::AllocationCount() - allocs0) / kFrames;
  const double step = Median(ms);
  zen::bench::Report("battle.step_mixed_100v100.ms", step, "ms");
  zen::bench::Report("battle.step_mixed_100v100.ratio", meleeStep > 0 ? step / meleeStep : 0, "x");
  zen::bench::Report("battle.step_mixed_100v100.allocs_per_step", allocs, "allocs");
  zen::bench::Report("battle.step_mixed_100v100.bullet_allocs_per_step",
                     double(zen::bench::BulletAllocationCount() - bulletAllocs0) / kFrames, "allocs");
  zen::bench::Report("battle.step_mixed_100v100.alive_share",
                     double(field.Alive(true) + field.Alive(false)) / (2 * n), "");
}

}  // namespace

// The 100-a-side melee step of the run with the level of detail as the game plays it, for the
// mixed battle's ratio.
static double g_melee100 = 0;

ZEN_FIGURE(battle_step) {
  double melee100 = 0;
  for (int n : {50, 100, 200}) {
    // The same seeded battle with the level of detail on and off (every ragdoll always in the
    // physics world): their ratio holds on a noisy machine.
    const Melee lod = RunMelee(n, true);
    const Melee full = RunMelee(n, false);
    ReportMelee(n, lod, "");
    ReportMelee(n, full, ".full");
    char name[64];
    std::snprintf(name, sizeof name, "battle.step_%dv%d.vs_full", n, n);
    zen::bench::Report(name, full.stepMs > 0 ? lod.stepMs / full.stepMs : 0, "x");
    if (n == 100) melee100 = zen::PuppetSystem::defaultLevelOfDetail ? lod.stepMs : full.stepMs;
  }
  g_melee100 = melee100;
}

// Runs after battle_step (figures run in name order); alone (--filter battle_step_mixed) it
// measures its own melee step for the ratio.
ZEN_FIGURE(battle_step_mixed) {
  if (g_melee100 <= 0) g_melee100 = RunMelee(100, zen::PuppetSystem::defaultLevelOfDetail).stepMs;
  RunMixed(g_melee100);
}

// Fidelity: the same seeded 40-against-40 melee with the level of detail on and off. Knock-overs,
// full recoveries (get-ups) and deaths over 20 s of battle, counted per unit as they happen. One
// battle is chaotic (a soldier placed 1 mm aside changes its get-ups by a third), so the figures
// are also summed over four seeds.
struct Counts {
  int knockOvers = 0, getUps = 0, deaths = 0;
  Counts& operator+=(const Counts& o) {
    knockOvers += o.knockOvers;
    getUps += o.getUps;
    deaths += o.deaths;
    return *this;
  }
};

Counts RunCounted(bool levelOfDetail, int seed) {
  static const char* const kTroops[] = {"Swordsman",    "Clubber",     "Boxer",
                                        "ShieldBearer", "Pitchforker", "Samurai"};
  constexpr float kStep = 0.02f;
  Counts c;
  BattleField field(40, levelOfDetail);
  zen::Random::InitState(uint64_t(seed));
  for (int i = 0; i < 80; ++i) {
    const bool self = i % 2 == 0;
    const int k = i / 2, row = k / 10, col = k % 10;
    const zen::Vec3 at{(float(col) - 4.5f) * 1.8f, 0, (3.f + float(row) * 1.8f) * (self ? -1.f : 1.f)};
    if (!field.Place({kTroops[(k + row) % 6], self, at})) return c;
  }
  field.Begin(10, kStep);
  std::vector<zen::Ref<PlayerView>> units;
  for (PlayerView* v : field.world().FindObjectsOfType<PlayerView>()) units.emplace_back(v);
  std::vector<char> fallen(units.size(), 0), recovered(units.size(), 1), dead(units.size(), 0);
  for (int f = 0; f < 20 * 50; ++f) {
    field.world().Frame(kStep);
    for (size_t i = 0; i < units.size(); ++i) {
      PlayerView* v = units[i].get();
      PlayerPuppetBehaviour* b = v ? v->playerPuppetBehaviour.get() : nullptr;
      if (!b) continue;
      if (b->hasFallen && !fallen[i]) ++c.knockOvers;
      if (b->fullyRecovered && !recovered[i]) ++c.getUps;
      if (v->isDead && !dead[i]) ++c.deaths;
      fallen[i] = b->hasFallen;
      recovered[i] = b->fullyRecovered;
      dead[i] = v->isDead;
    }
  }
  return c;
}

void ReportCounts(const char* battle, const char* tag, const Counts& c) {
  char name[96];
  std::snprintf(name, sizeof name, "battle.%s.%s.knock_overs", battle, tag);
  zen::bench::Report(name, c.knockOvers, "");
  std::snprintf(name, sizeof name, "battle.%s.%s.get_ups", battle, tag);
  zen::bench::Report(name, c.getUps, "");
  std::snprintf(name, sizeof name, "battle.%s.%s.deaths", battle, tag);
  zen::bench::Report(name, c.deaths, "");
}

ZEN_FIGURE(battle_fidelity) {
  static const int kSeeds[] = {zen::bench::kBattleSeed, 1, 2, 3};
  for (bool lod : {true, false}) {
    Counts all;
    for (int seed : kSeeds) {
      const Counts c = RunCounted(lod, seed);
      if (seed == kSeeds[0]) ReportCounts("fidelity_40v40", lod ? "lod" : "full", c);
      all += c;
    }
    ReportCounts("fidelity_40v40_4seeds", lod ? "lod" : "full", all);
  }
}

// A thousand fighting soldiers, with the level of detail only.
ZEN_FIGURE(battle_crowd) { ReportMelee(500, RunMelee(500, true), ""); }

// One 200-against-200 melee with the level of detail on, and the same battle with it off, as
// figures of their own: timed as whole processes, one against the other in turn, their ratio holds
// when the machine's load changes between the two halves of battle_step.
ZEN_FIGURE(battle_melee_200_lod) { ReportMelee(200, RunMelee(200, true), ".alone"); }
ZEN_FIGURE(battle_melee_200_full) { ReportMelee(200, RunMelee(200, false), ".full.alone"); }
