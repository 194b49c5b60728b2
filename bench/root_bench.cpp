// Figures of the level bot: the time to solve every level on one core, and how many times faster
// than real time a headless battle of 20 against 20 runs when nothing is drawn.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

#include "battle/troop_roster_data.h"
#include "battle_field.h"
#include "bench.h"
#include "core/global_data.h"
#include "levels/deployment_settings.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"
#include "scene/level_battles.h"
#include "scene/level_solver.h"

namespace {

// CPU seconds of this process and of its children that have ended: on a busy machine wall time
// measures the neighbours, and these figures are about one core's work (the bot fights each battle
// in a child process forked from the level's set-up).
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  auto seconds = [](const timeval& v) { return double(v.tv_sec) + double(v.tv_usec) * 1e-6; };
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9 + seconds(children.ru_utime) +
         seconds(children.ru_stime);
}

template <class F>
double CpuSecondsOf(F&& fn) {
  const double t0 = CpuSeconds();
  fn();
  return CpuSeconds() - t0;
}

// 20 soldiers a side of the troop types play unlocks, in two rows 16 m apart, fought at one physics
// step per frame until a side is empty. Answers game seconds over CPU seconds (0 when undecided).
double HeadlessBattleSpeed() {
  constexpr int kPerSide = 20;
  constexpr float kStep = LevelBattles::BATTLE_FRAME;
  zen::bench::BattleField field(DeploymentSettings::Get().fieldHalfSize);
  const auto& troops = TroopRosterData::Get().troops;
  const int kinds = std::min<int>(int(troops.size()), TroopRosterData::PROGRESS_TROOPS);
  for (int i = 0; i < 2 * kPerSide; ++i) {
    const bool self = i % 2 == 0;
    const int k = i / 2;
    const zen::Vec3 at{(float(k % 10) - 4.5f) * 1.6f, 0,
                       (self ? -8.f : 8.f) + float(k / 10) * (self ? -1.6f : 1.6f)};
    if (!field.Place({troops[size_t(k % kinds)].name.c_str(), self, at})) return 0;
  }
  field.Begin(10, kStep);
  zen::World& world = field.world();
  double game = 0;
  double wall = 0;
  const double cpu = CpuSecondsOf([&] {
    wall = zen::bench::Seconds([&] {
      while (!GlobalData::isGameOver && game < LevelBattles::TIMEOUT) {
        world.Frame(kStep);
        game += kStep;
      }
    });
  });
  const bool decided = GlobalData::isGameOver;
  std::printf("(the 20 v 20 battle was %s after %.1f game s, in %.2f CPU s and %.2f wall s)\n",
              decided ? "decided" : "NOT decided", game, cpu, wall);
  return decided && cpu > 0 ? game / cpu : 0;
}

}  // namespace

ZEN_FIGURE(battle_headless) {
  zen::Log::SetEchoLevel(zen::LogLevel::Error);
  zen::bench::Report("battle.headless_20v20.realtime_x", HeadlessBattleSpeed(), "x");
  zen::Log::SetEchoLevel(zen::LogLevel::Warning);
}

// Every level solved as `zentrilo levels solve` does it, on one core (CPU seconds), nothing stored.
ZEN_FIGURE(levels_solve_all) {
  zen::Log::SetEchoLevel(zen::LogLevel::Error);
  int solved = 0, levels = 0, battles = 0;
  const double s = CpuSecondsOf([&] {
    LevelBattles battleRunner;
    SolveOptions options;
    options.log = false;
    LevelSolver solver(battleRunner, options);
    for (int level = 0; level < DeploymentSettings::Get().maxLevel; ++level, ++levels) {
      const LevelReport r = solver.Solve(level);
      solved += r.solved;
      battles += r.battles;
    }
  });
  zen::Log::SetEchoLevel(zen::LogLevel::Warning);
  std::printf("(%d of %d levels solved in %d battles)\n", solved, levels, battles);
  zen::bench::Report("levels.solve_all.s", s, "s");
  zen::bench::Report("levels.solve_all.solved", solved, "levels");
}
