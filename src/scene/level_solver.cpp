#include "scene/level_solver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>

namespace {

using Rng = std::mt19937_64;
constexpr float kPi = 3.14159265f;

uint64_t Mix(uint64_t x) {  // splitmix64: nearby seeds give unrelated streams
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

float Uniform(Rng& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
int UniformInt(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// The shapes a player draws: a line across the field, an arc, a block of rows drawn back and forth,
// a column towards the enemy, a wedge.
enum class Shape { Line, Arc, Block, Column, Wedge, Count };

// A stroke before it meets the ink and the drawing area.
struct StrokePlan {
  int slot = 0;  // index into LevelSetup::troops
  Shape shape = Shape::Line;
  float cx = 0, cz = 0, angle = 0, spacing = 0.8f;
  int count = 1;
  int rows = 2;
};
using DrawingPlan = std::vector<StrokePlan>;

// The path of a stroke with `n` points before clipping, centred on (cx, cz).
std::vector<zen::Vec2> Path(const StrokePlan& s, int n) {
  std::vector<zen::Vec2> p;
  const float c = std::cos(s.angle), sn = std::sin(s.angle);
  auto put = [&](float u, float v) { p.push_back({s.cx + u * c - v * sn, s.cz + u * sn + v * c}); };
  const float half = float(n - 1) * 0.5f;
  switch (s.shape) {
    case Shape::Line:
      for (int i = 0; i < n; ++i) put((float(i) - half) * s.spacing, 0);
      break;
    case Shape::Column:
      for (int i = 0; i < n; ++i) put(0, (float(i) - half) * s.spacing);
      break;
    case Shape::Arc: {
      // Two fifths of a circle, bulging towards the enemy.
      const float span = 0.8f * kPi, radius = std::max(1.f, float(n) * s.spacing / span);
      for (int i = 0; i < n; ++i) {
        const float a = n > 1 ? -span * 0.5f + span * float(i) / float(n - 1) : 0;
        put(radius * std::sin(a), radius * (std::cos(a) - 1));
      }
      break;
    }
    case Shape::Block: {
      const int rows = std::max(1, std::min(s.rows, n)), width = (n + rows - 1) / rows;
      for (int i = 0; i < n; ++i) {
        const int row = i / width, col = row % 2 ? width - 1 - i % width : i % width;
        put((float(col) - float(width - 1) * 0.5f) * s.spacing,
            (float(rows - 1) * 0.5f - float(row)) * s.spacing);
      }
      break;
    }
    default: {  // wedge: the tip towards the enemy, drawn from one wing's end to the other's
      const int wing = n / 2;
      for (int i = 0; i < n; ++i) {
        const float k = float(i - wing);
        put(k * s.spacing * 0.7f, -std::abs(k) * s.spacing * 0.7f);
      }
      break;
    }
  }
  return p;
}

// The strokes a drawing plan gives on this level: clipped to the drawing area, only drawable points,
// at least the drawing's spacing apart, within each button's ink and the level's total ink.
std::vector<DrawnStroke> Render(const DrawingPlan& plan, const LevelSetup& setup) {
  std::vector<int> ink = setup.troopInk;
  int total = setup.totalInk;
  std::vector<DrawnStroke> out;
  const float gap = setup.minDistance * 1.1f + 0.02f;
  for (const StrokePlan& s : plan) {
    if (total <= 0) break;
    const size_t slot = size_t(std::clamp(s.slot, 0, int(setup.troops.size()) - 1));
    const int n = std::min({s.count, ink[slot], total});
    if (n <= 0) continue;
    DrawnStroke stroke{setup.troops[slot], {}};
    for (zen::Vec2 q : Path(s, n)) {
      q.x = std::round(std::clamp(q.x, setup.xMin, setup.xMax) * 100) / 100;
      q.y = std::round(std::clamp(q.y, setup.zMin, setup.zMax) * 100) / 100;
      if (!setup.Drawable(q.x, q.y)) continue;
      if (!stroke.points.empty()) {
        const zen::Vec2 d{q.x - stroke.points.back().x, q.y - stroke.points.back().y};
        if (std::sqrt(d.x * d.x + d.y * d.y) < gap) continue;
      }
      stroke.points.push_back(q);
    }
    if (stroke.points.empty()) continue;
    ink[slot] -= int(stroke.points.size());
    total -= int(stroke.points.size());
    out.push_back(std::move(stroke));
  }
  return out;
}

StrokePlan RandomStroke(Rng& rng, const LevelSetup& setup, int count) {
  StrokePlan s;
  s.slot = UniformInt(rng, 0, int(setup.troops.size()) - 1);
  s.shape = Shape(UniformInt(rng, 0, int(Shape::Count) - 1));
  s.cx = Uniform(rng, setup.xMin * 0.7f, setup.xMax * 0.7f);
  s.cz = Uniform(rng, setup.zMin, setup.zMax);
  s.angle = Uniform(rng, -0.35f, 0.35f);
  s.spacing = Uniform(rng, 0.6f, 1.4f);
  s.rows = UniformInt(rng, 2, 4);
  s.count = std::max(1, count);
  return s;
}

// A player's drawing: one to three troop types (a player masses a few, rarely all of them), in one
// to four strokes of random shapes and places, using 70 to 100 % of the ink.
DrawingPlan RandomDrawing(Rng& rng, const LevelSetup& setup) {
  const int count = int(setup.troops.size());
  const int roll = UniformInt(rng, 0, 9);
  const int kinds = std::min(count, roll < 4 ? 1 : roll < 8 ? 2 : 3);
  std::vector<int> slots;
  while (int(slots.size()) < kinds) {
    const int s = UniformInt(rng, 0, count - 1);
    if (std::find(slots.begin(), slots.end(), s) == slots.end()) slots.push_back(s);
  }
  const int strokes = UniformInt(rng, std::max(1, kinds), 4);
  int budget = std::max(1, int(std::lround(Uniform(rng, 0.7f, 1.f) * float(setup.totalInk))));
  DrawingPlan d;
  for (int k = 0; k < strokes && budget > 0; ++k) {
    const int share = budget / (strokes - k);
    const int n = k + 1 == strokes ? budget : std::max(1, int(std::lround(share * Uniform(rng, 0.7f, 1.3f))));
    d.push_back(RandomStroke(rng, setup, std::min(n, budget)));
    d.back().slot = slots[size_t(k) % slots.size()];
    budget -= d.back().count;
  }
  return d;
}

// A drawing near `d`: one or two of its strokes moved, reshaped, given another troop or more ink.
DrawingPlan Mutate(Rng& rng, const LevelSetup& setup, DrawingPlan d) {
  const int changes = UniformInt(rng, 1, 2);
  for (int c = 0; c < changes; ++c) {
    if (d.empty()) d.push_back(RandomStroke(rng, setup, setup.totalInk));
    StrokePlan& s = d[size_t(UniformInt(rng, 0, int(d.size()) - 1))];
    switch (UniformInt(rng, 0, 7)) {
      case 0:
        s.cx = std::clamp(s.cx + Uniform(rng, -2.5f, 2.5f), setup.xMin, setup.xMax);
        s.cz = std::clamp(s.cz + Uniform(rng, -2.f, 2.f), setup.zMin, setup.zMax);
        break;
      case 1:
        s.slot = UniformInt(rng, 0, int(setup.troops.size()) - 1);
        break;
      case 2:
        s.shape = Shape(UniformInt(rng, 0, int(Shape::Count) - 1));
        s.rows = UniformInt(rng, 2, 4);
        break;
      case 3:
        s.spacing = std::clamp(s.spacing * Uniform(rng, 0.7f, 1.4f), 0.6f, 2.f);
        break;
      case 4:
        s.angle = Uniform(rng, -0.5f, 0.5f);
        break;
      case 5:  // all the ink left
        s.count += setup.totalInk;
        break;
      case 6:
        if (d.size() < 5) d.push_back(RandomStroke(rng, setup, UniformInt(rng, 1, setup.totalInk)));
        break;
      default:
        if (d.size() > 1) d.erase(d.begin() + UniformInt(rng, 0, int(d.size()) - 1));
        break;
    }
  }
  return d;
}

// How good an outcome is: wins above losses, then by the share of the own army left; a loss by the
// share of the enemy killed.
double Score(const BattleOutcome& o) {
  if (!o.error.empty()) return -1;
  const double own = o.deployed > 0 ? double(o.ownAlive) / o.deployed : 0;
  if (o.victory) return 2 + own;
  const double killed = o.enemies > 0 ? double(o.enemies - o.enemyAlive) / o.enemies : 0;
  return killed + 0.1 * own;
}

// The identity of a battle: its strokes (troops and points, to the bit) and its seed.
std::string KeyOf(const std::vector<DrawnStroke>& strokes, uint64_t seed) {
  std::string k(reinterpret_cast<const char*>(&seed), sizeof seed);
  for (const DrawnStroke& s : strokes) {
    k.append(reinterpret_cast<const char*>(&s.troop), sizeof s.troop);
    const uint32_t n = uint32_t(s.points.size());
    k.append(reinterpret_cast<const char*>(&n), sizeof n);
    k.append(reinterpret_cast<const char*>(s.points.data()), s.points.size() * sizeof(zen::Vec2));
  }
  return k;
}

}  // namespace

std::vector<DrawnStroke> BadDrawing(const LevelSetup& setup) {
  zen::Vec2 at{0, (setup.zMin + setup.zMax) * 0.5f};
  // The middle may lie under the deploy bar; take the nearest drawable point on the centre line.
  for (float dz = 0; dz < setup.zMax - setup.zMin; dz += LevelSetup::GRID) {
    if (setup.Drawable(0, at.y + dz)) {
      at.y += dz;
      break;
    }
    if (setup.Drawable(0, at.y - dz)) {
      at.y -= dz;
      break;
    }
  }
  return {DrawnStroke{setup.troops.empty() ? 0 : setup.troops[0], {at}}};
}

uint64_t LevelSolver::BattleSeed(int level) const {
  return Mix(options_.seed * 1000003ull + uint64_t(level)) >> 11;  // fits the stored 53 bits
}

std::vector<BattleOutcome> LevelSolver::PlayAll(const std::vector<Battle>& list, bool untilWin) {
  const size_t n = list.size();
  std::vector<BattleOutcome> out(n);
  const int jobs = std::max(1, std::min(options_.jobs, int(n)));
  auto play = [&](size_t i) { return battles_.PlayFromSetup(list[i].level, list[i].strokes, list[i].seed); };
  if (jobs == 1) {
    for (size_t i = 0; i < n; ++i) {
      out[i] = play(i);
      if (untilWin && out[i].victory) {
        out.resize(i + 1);
        break;
      }
    }
    return out;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<pid_t> pids;
  std::vector<int> fds;
  for (int k = 0; k < jobs; ++k) {
    int fd[2];
    if (pipe(fd) != 0) break;
    const pid_t pid = fork();
    if (pid < 0) {
      close(fd[0]);
      close(fd[1]);
      break;
    }
    if (pid == 0) {
      close(fd[0]);
      for (size_t i = size_t(k); i < n; i += size_t(jobs))
        if (!BattleRecord::Of(int(i), play(i), 0).Write(fd[1])) _exit(1);
      _exit(0);
    }
    close(fd[1]);
    pids.push_back(pid);
    fds.push_back(fd[0]);
  }
  std::vector<bool> done(n, false);
  for (int fd : fds) {
    BattleRecord r;
    while (r.Read(fd))
      if (r.index >= 0 && size_t(r.index) < n) {
        out[size_t(r.index)] = r.Outcome();
        done[size_t(r.index)] = true;
      }
    close(fd);
  }
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  // A worker that could not start or died leaves its battles to this process.
  for (size_t i = 0; i < n; ++i)
    if (!done[i]) out[i] = battles_.Play(list[i].level, list[i].strokes, list[i].seed);
  if (untilWin)
    for (size_t i = 0; i < n; ++i)
      if (out[i].victory) {
        out.resize(i + 1);
        break;
      }
  return out;
}

LevelReport LevelSolver::Solve(int level) {
  const auto t0 = std::chrono::steady_clock::now();
  LevelReport rep;
  rep.level = level;
  if (!battles_.Setup(level, rep.setup, rep.error)) return rep;
  const LevelSetup& setup = rep.setup;
  Rng rng(Mix(options_.seed ^ (uint64_t(level) << 32)));
  const uint64_t seed = BattleSeed(level);

  struct Tried {
    DrawingPlan plan;
    std::vector<DrawnStroke> strokes;
    BattleOutcome outcome;
  };
  std::vector<Tried> tried;
  // A battle is a function of its strokes and seed: a drawing that renders to strokes already played
  // (a mutant the clipping undid) is answered from here instead of fought again.
  std::map<std::string, BattleOutcome> known;
  int considered = 0;  // drawings tried, answered from `known` or not: the search's budget
  // Plays `plans` in order; with `untilWin` the ones after the first victory are left out (when
  // several play at once the later ones are dropped, so the result does not depend on the jobs).
  auto play = [&](const std::vector<DrawingPlan>& plans, bool untilWin) {
    std::vector<Battle> list;
    std::vector<std::string> keys;
    for (const DrawingPlan& s : plans) {
      list.push_back({level, Render(s, setup), seed});
      keys.push_back(KeyOf(list.back().strokes, seed));
    }
    std::vector<size_t> fresh;  // the first of each drawing not known yet
    for (size_t i = 0; i < list.size(); ++i)
      if (!known.count(keys[i]) && std::find_if(fresh.begin(), fresh.end(),
                                                [&](size_t f) { return keys[f] == keys[i]; }) == fresh.end())
        fresh.push_back(i);
    std::vector<Battle> toPlay;
    for (size_t i : fresh) toPlay.push_back(list[i]);
    const std::vector<BattleOutcome> o = PlayAll(toPlay, untilWin);
    for (size_t k = 0; k < o.size(); ++k) known.emplace(keys[fresh[k]], o[k]);
    for (size_t i = 0; i < plans.size(); ++i) {
      const auto it = known.find(keys[i]);
      if (it == known.end()) break;  // left out after a victory
      const bool counted = std::find(fresh.begin(), fresh.end(), i) != fresh.end();
      tried.push_back({plans[i], list[i].strokes, it->second});
      rep.battles += counted;
      ++considered;
      if (untilWin && it->second.victory) break;
    }
  };

  // The fixed sample: the same drawings for the same seed and level setup, every one played (the
  // share that wins is the level's difficulty).
  std::vector<DrawingPlan> samples;
  for (int i = 0; i < options_.samples; ++i) samples.push_back(RandomDrawing(rng, setup));
  play(samples, false);
  for (const Tried& t : tried) rep.sampleWins += t.outcome.victory;
  const int sampled = considered;

  auto byScore = [](const Tried& a, const Tried& b) { return Score(a.outcome) > Score(b.outcome); };
  auto anyWin = [&] {
    return std::any_of(tried.begin(), tried.end(), [](const Tried& t) { return t.outcome.victory; });
  };
  // First each troop type on its own: a level that teaches a type is often won by massing it, and
  // random mixes of many types rarely do. A block of that type across the front, the ink it cannot
  // hold in a line of another type behind.
  if (!anyWin() && options_.searchBattles > 0) {
    std::vector<DrawingPlan> massed;
    for (int k = int(setup.troops.size()) - 1; k >= 0; --k) {
      StrokePlan front;
      front.slot = k;
      front.shape = Shape::Block;
      front.rows = 2;
      front.spacing = 0.9f;
      front.cx = 0;
      front.cz = setup.zMax - 1.5f;
      front.count = setup.troopInk[size_t(k)];
      StrokePlan back = front;
      back.slot = UniformInt(rng, 0, int(setup.troops.size()) - 1);
      back.shape = Shape::Line;
      back.cz = setup.zMin + 1.5f;
      back.count = setup.totalInk;
      massed.push_back({front, back});
    }
    play(massed, true);
  }
  // The search: mutants of the best drawings so far, a batch per round, until one wins. The batch
  // does not follow --jobs: the drawings a round makes must not depend on how many play at once.
  constexpr int batch = 4;
  int round = 0;
  while (!anyWin() && considered - sampled < options_.searchBattles) {
    std::vector<Tried> ranked = tried;
    std::stable_sort(ranked.begin(), ranked.end(), byScore);
    std::vector<DrawingPlan> next;
    const int parents = std::min<int>(3, int(ranked.size()));
    for (int i = 0; i < batch; ++i) {
      // Mostly mutants of the three best; one in four a fresh drawing that uses all the ink.
      if (parents == 0 || i % 4 == 3) {
        DrawingPlan d = RandomDrawing(rng, setup);
        d.back().count += setup.totalInk;
        next.push_back(d);
      } else {
        next.push_back(Mutate(rng, setup, ranked[size_t(i % parents)].plan));
      }
    }
    play(next, true);
    ++round;
    if (options_.verbose) {
      std::vector<Tried> r = tried;
      std::stable_sort(r.begin(), r.end(), byScore);
      std::printf("  level %d round %d: best killed %d of %d, own %d of %d alive\n", level, round,
                  r[0].outcome.enemies - r[0].outcome.enemyAlive, r[0].outcome.enemies, r[0].outcome.ownAlive,
                  r[0].outcome.deployed);
    }
  }

  std::stable_sort(tried.begin(), tried.end(), byScore);
  rep.best = tried.empty() ? BattleOutcome{} : tried[0].outcome;
  rep.solved = !tried.empty() && tried[0].outcome.victory;
  if (rep.solved) {
    // Prefer the winner that also wins on other seeds: one that wins by luck breaks at the first
    // change to the fight.
    std::vector<size_t> winners;
    for (size_t i = 0; i < tried.size() && winners.size() < 2; ++i)
      if (tried[i].outcome.victory) winners.push_back(i);
    size_t chosen = winners[0];
    if (options_.confirmSeeds > 0) {
      // A winner is taken over the one before only with more wins on the extra seeds, so its
      // battles stop as soon as it can no longer get more (the choice is the same as after all).
      const int seeds = options_.confirmSeeds;
      int bestWins = -1;
      for (size_t w : winners) {
        std::vector<Battle> list;
        for (int k = 1; k <= seeds; ++k) list.push_back({level, tried[w].strokes, seed + uint64_t(k)});
        int wins = 0;
        if (options_.jobs > 1) {
          if (seeds <= bestWins) continue;
          const std::vector<BattleOutcome> o = PlayAll(list, false);
          rep.battles += int(o.size());
          for (const BattleOutcome& b : o) wins += b.victory;
        } else {
          for (int k = 0; k < seeds && wins + (seeds - k) > bestWins; ++k) {
            wins += PlayAll({list[size_t(k)]}, false)[0].victory;
            ++rep.battles;
          }
        }
        if (wins > bestWins) {
          bestWins = wins;
          chosen = w;
        }
      }
      rep.confirmWins = bestWins;
    }
    const Tried& t = tried[chosen];
    rep.best = t.outcome;
    LevelSolution& s = rep.solution;
    s.level = level;
    s.seed = seed;
    s.strokes = t.strokes;
    s.troops = setup.troops;
    s.winShare = options_.samples > 0 ? double(rep.sampleWins) / options_.samples : -1;
    s.samples = options_.samples;
    s.ownAlive = t.outcome.ownAlive;
    s.seconds = t.outcome.seconds;
  }
  rep.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return rep;
}

std::vector<std::vector<DrawnStroke>> LedDrawings(const LevelSetup& setup, int lead,
                                                  const std::vector<bool>& shoots, uint64_t seed, int samples,
                                                  int most) {
  std::vector<std::vector<DrawnStroke>> out;
  const int types = int(setup.troops.size());
  if (types == 0 || setup.totalInk <= 0) return out;
  lead = std::clamp(lead, 0, types - 1);
  auto shooter = [&](int slot) { return size_t(slot) < shoots.size() && shoots[size_t(slot)]; };
  for (int i = 0; i < samples; ++i) {
    // Every random number is drawn before the lead is used, so each lead meets the same drawing.
    Rng rng(Mix(seed * 7919ull + uint64_t(i)));
    std::vector<int> order(static_cast<size_t>(types));
    for (int k = 0; k < types; ++k) order[size_t(k)] = k;
    for (int k = types - 1; k > 0; --k) std::swap(order[size_t(k)], order[size_t(UniformInt(rng, 0, k))]);
    const float leadShare = Uniform(rng, 0.5f, 1.f);
    const int companions = UniformInt(rng, 1, 2);
    const int leadStrokes = UniformInt(rng, 1, 2);
    DrawingPlan shapes;
    for (int k = 0; k < 2 + types; ++k) shapes.push_back(RandomStroke(rng, setup, 1));

    // The sampled drawing is led by the first type of the sampled order; another lead takes that
    // type's place, so it meets the same drawing with only the two types swapped.
    std::swap(order[0], *std::find(order.begin(), order.end(), lead));
    // The soldiers of each type: the lead's share, then the companions in that order, each up to its
    // button's ink, until the level's ink is drawn.
    std::vector<std::pair<int, int>> parts;  // slot, soldiers
    int leadCount = std::min(setup.troopInk[size_t(lead)],
                             std::max(1, int(std::lround(leadShare * float(setup.totalInk)))));
    if (most > 0) leadCount = std::min(leadCount, most);
    for (int k = 0; k < leadStrokes; ++k) {
      const int n = leadCount / leadStrokes + (k < leadCount % leadStrokes ? 1 : 0);
      if (n > 0) parts.push_back({lead, n});
    }
    int left = setup.totalInk - leadCount;
    for (size_t k = 1; k < order.size() && left > 0; ++k) {
      const int want = int(k) < companions ? (left + 1) / 2 : left;
      const int n = std::min(setup.troopInk[size_t(order[k])], want);
      parts.push_back({order[k], n});
      left -= n;
    }
    // The places: the front-most of the sampled depths to the hand-to-hand types (the lead first),
    // the rear-most to the shooters.
    std::vector<float> depths;
    for (size_t k = 0; k < parts.size(); ++k) depths.push_back(shapes[k].cz);
    std::sort(depths.begin(), depths.end(), std::greater<float>());
    std::stable_partition(parts.begin(), parts.end(),
                          [&](const std::pair<int, int>& p) { return !shooter(p.first); });
    DrawingPlan plan;
    for (size_t k = 0; k < parts.size(); ++k) {
      StrokePlan s = shapes[k];
      s.slot = parts[k].first;
      s.count = parts[k].second;
      s.cz = depths[k];
      plan.push_back(s);
    }
    out.push_back(Render(plan, setup));
  }
  return out;
}
