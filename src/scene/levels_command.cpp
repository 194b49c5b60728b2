/*
 * Plays, checks, compares and charts the levels' winning drawings from the command line. The verb
 * picks which options the parser accepts, and the parsed arguments then go to one function per
 * verb. Solving writes one solution file per level, and checking and reporting read those files
 * back through the same loader. Checking and comparing troops first queue battles, play the queue
 * in one call and match outcomes to battles by position, so nothing may reorder a queue in
 * between. The exit status is 0 on success, 1 when a level, battle or file failed and 2 for bad
 * arguments.
 */
#include "scene/levels_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <set>

#include "battle/ranged_equipment.h"
#include "battle/troop_roster_data.h"
#include "levels/deployment_settings.h"
#include "levels/level_solution.h"
#include "levels/troop_unlocks.h"
#include "platform/render/screen_capture.h"
#include "platform/scene/data_reader.h"
#include "platform/scene/resources.h"
#include "scene/difficulty_chart.h"
#include "scene/level_battles.h"
#include "scene/level_solver.h"

namespace {

constexpr const char* kUsage =
    "usage: zentrilo levels solve [N...] [--seed S] [--jobs J] [--samples K] [--search B] [--dry-run] "
    "[--verbose]\n"
    "       zentrilo levels check [N...] [--jobs J] [--skip N]... [--solutions-only | --bad-only]\n"
    "       zentrilo levels report [--out FILE]\n"
    "       zentrilo levels troops [N...] [--seed S] [--jobs J] [--samples K] [--types NAME,...]\n";

struct Args {
  // Kept in the order given, duplicates included. Parse fills it when no level is named, so the
  // verbs that loop over it need no case for an empty list.
  std::vector<int> levels;
  /// Levels whose solution `check` does not replay, each named in its output (a level known to be
  /// unsolved, until it is mended).
  std::set<int> skip;
  // Solve uses all of it, troops takes the jobs, seed and samples, and check takes only the jobs.
  SolveOptions solve;
  // Each of the two check flags clears the other part's switch: --solutions-only clears bad and
  // --bad-only clears solutions.
  bool dryRun = false, solutions = true, bad = true;
  std::string out = "docs/levels_difficulty.png";
  /// `troops --types`: the troop types compared besides the new one (all the level's when empty).
  std::set<int> types;
};

// Accepts digits only, so a sign, a space or an empty string fails. The limit of 18 digits keeps
// std::stoll within long long, where it would otherwise throw. A number out of range is still
// written to v, so callers must go by the result and not by v.
bool Whole(const std::string& s, long long lo, long long hi, long long& v) {
  if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  v = std::stoll(s);
  return v >= lo && v <= hi;
}

// The troop types a player meets first on reaching `level` (none on the first level: it has the
// first type only).
std::vector<int> NewTroops(int level) {
  // Holds indices into the roster, in roster order.
  std::vector<int> fresh;
  const int maxLevel = DeploymentSettings::Get().maxLevel;
  for (size_t t = 0; t < TroopRosterData::Get().troops.size(); ++t)
    if (level > 0 && TroopUnlocks::FirstLevelWith(int(t), maxLevel) == level) fresh.push_back(int(t));
  return fresh;
}

// Parses the options after the verb; false with `error`.
bool Parse(const std::string& verb, const std::vector<std::string>& a, Args& o, std::string& error) {
  const int maxLevel = DeploymentSettings::Get().maxLevel;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string& s = a[i];
    // Shared by the branches below: value() or Whole() sets it, and the branch that called reads
    // it right after.
    long long v = 0;
    // Reads the argument after the option and steps over it only when it is valid. For "--jobs 4"
    // it leaves i on "4" and the loop's own increment moves past it, so the 4 is not taken for a
    // level as well.
    auto value = [&](const char* name, long long lo, long long hi) {
      if (i + 1 >= a.size() || !Whole(a[i + 1], lo, hi, v)) {
        error = std::string(name) + " needs a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi);
        return false;
      }
      ++i;
      return true;
    };
    // The verb is part of each condition, so an option of another verb falls through to the last
    // branch and is reported as unknown.
    if ((verb == "solve" || verb == "troops") && s == "--seed") {
      // The upper bound is 2^53 - 1, up to which a double holds every whole number exactly.
      if (!value("--seed", 0, (1ll << 53) - 1)) return false;
      o.solve.seed = uint64_t(v);
    } else if (verb != "report" && s == "--jobs") {
      if (!value("--jobs", 1, 64)) return false;
      o.solve.jobs = int(v);
    } else if ((verb == "solve" || verb == "troops") && s == "--samples") {
      // Comparing troops needs at least one drawing per type, while solve accepts 0 and then has
      // only its search battles.
      if (!value("--samples", verb == "troops" ? 1 : 0, 1000)) return false;
      o.solve.samples = int(v);
    } else if (verb == "solve" && s == "--search") {
      if (!value("--search", 0, 100000)) return false;
      o.solve.searchBattles = int(v);
    } else if (verb == "solve" && s == "--dry-run") {
      o.dryRun = true;
    } else if (verb == "solve" && s == "--verbose") {
      o.solve.verbose = true;
    } else if (verb == "check" && s == "--skip") {
      if (!value("--skip", 0, maxLevel - 1)) return false;
      o.skip.insert(int(v));
    } else if (verb == "check" && s == "--solutions-only") {
      o.bad = false;
    } else if (verb == "check" && s == "--bad-only") {
      o.solutions = false;
    } else if (verb == "troops" && s == "--types") {
      if (i + 1 >= a.size() || a[i + 1].empty()) {
        error = "--types needs troop names separated by commas";
        return false;
      }
      // The added comma ends the last name like the others. "A,B" becomes "A,B,": the loop takes
      // "A" up to position 1 and "B" up to position 3, then searches from 4, finds no comma and
      // stops.
      const std::string list = a[++i] + ",";
      const std::vector<TroopDef>& roster = TroopRosterData::Get().troops;
      for (size_t from = 0, comma; (comma = list.find(',', from)) != std::string::npos; from = comma + 1) {
        const std::string name = list.substr(from, comma - from);
        const auto it =
            std::find_if(roster.begin(), roster.end(), [&](const TroopDef& t) { return t.name == name; });
        if (it == roster.end()) {
          error = "--types: no troop type \"" + name + "\"";
          return false;
        }
        // Stores the roster index, which is what Troops compares with; a name given twice counts
        // once.
        o.types.insert(int(it - roster.begin()));
      }
    } else if (verb == "report" && s == "--out") {
      if (i + 1 >= a.size() || a[i + 1].empty()) {
        error = "--out needs a file";
        return false;
      }
      o.out = a[++i];
    } else if (verb != "report" && Whole(s, 0, maxLevel - 1, v)) {
      // Reached only by arguments that are not options or their values, as those were matched or
      // stepped over before.
      o.levels.push_back(int(v));
    } else {
      error = "unknown argument " + s + " (levels are 0 to " + std::to_string(maxLevel - 1) + ")";
      return false;
    }
  }
  // Both switches off would leave check with nothing to play, and it would report that all passed.
  if (!o.solutions && !o.bad) {
    error = "--solutions-only and --bad-only exclude each other";
    return false;
  }
  // For troops, the default is only the levels that bring a new type, since the others have no new
  // type to judge.
  if (o.levels.empty())
    for (int l = 0; l < maxLevel; ++l)
      if (verb != "troops" || !NewTroops(l).empty()) o.levels.push_back(l);
  return true;
}

// The one place that builds the full path, so that solve writes where LoadSolution reads.
std::string SolutionFile(int level) {
  return zen::Resources::AssetsRoot() + "/" + LevelSolution::PathOf(level);
}

// The stored solution of `level`; false with `error` when it is missing or bad.
bool LoadSolution(int level, LevelSolution& s, std::string& error) {
  const std::string rel = LevelSolution::PathOf(level);
  auto text = zen::ReadTextFile(SolutionFile(level), error);
  if (!text) {
    // Replaces the reader's own message with one that says how to get the file.
    error = rel + ": no stored solution (zentrilo levels solve " + std::to_string(level) + " stores one)";
    return false;
  }
  // Parse logs the field that is wrong.
  if (!LevelSolution::Parse(*text, rel, int(TroopRosterData::Get().troops.size()), s)) {
    error = rel + ": not a valid solution (the log line above names the field)";
    return false;
  }
  // Catches a file stored under another level's name: with level 7's solution in level 8's place,
  // the drawing would otherwise be replayed on the wrong level.
  if (s.level != level) {
    error = rel + ": level: is " + std::to_string(s.level) + ", not " + std::to_string(level);
    return false;
  }
  return true;
}

// The error is looked at first, because a battle that was not played has no result to describe.
// After that a victory wins over the other flags, and a decided battle without one is a defeat.
std::string Describe(const BattleOutcome& o) {
  if (!o.error.empty()) return "not played: " + o.error;
  char b[160];
  std::snprintf(b, sizeof b, "%s after %.1f s: own %d of %d alive, enemy %d of %d",
                o.victory ? "victory" : (o.decided ? "defeat" : (o.standOff ? "stand-off" : "undecided")),
                o.seconds, o.ownAlive, o.deployed, o.enemyAlive, o.enemies);
  return b;
}

// A level that cannot be set up or solved is counted and the run goes on, so one bad level does
// not keep the others from being solved. The count decides the exit status.
int Solve(const Args& a, std::ostream& out, std::ostream& err) {
  // Declared before the solver, which keeps a reference to it and so must not outlive it.
  LevelBattles battles;
  LevelSolver solver(battles, a.solve);
  const auto t0 = std::chrono::steady_clock::now();
  int solved = 0, failed = 0;
  for (int level : a.levels) {
    LevelReport r = solver.Solve(level);
    if (!r.error.empty()) {
      err << "level " << level << ": " << r.error << "\n";
      ++failed;
      continue;
    }
    char line[400];
    std::string troops;
    for (int t : r.setup.troops)
      troops += (troops.empty() ? "" : ",") + TroopRosterData::Get().troops[size_t(t)].name;
    std::snprintf(line, sizeof line,
                  "level %2d %-18s ink %2d vs %2d [%s]: %s in %d battles, %d of %d samples win; %s; %.1f s",
                  level, ("\"" + r.setup.title + "\"").c_str(), r.setup.totalInk, r.setup.enemies,
                  troops.c_str(), r.solved ? "solved" : "NOT SOLVED", r.battles, r.sampleWins,
                  a.solve.samples,
                  (Describe(r.best) + (r.solved ? ", " + std::to_string(r.confirmWins) + "/" +
                                                      std::to_string(a.solve.confirmSeeds) + " other seeds"
                                                : ""))
                      .c_str(),
                  r.wallSeconds);
    out << line << "\n" << std::flush;
    // An unsolved level leaves before the write, so a solution stored earlier stays as it was.
    if (!r.solved) {
      ++failed;
      continue;
    }
    ++solved;
    // A dry run differs only in not writing: the level is already counted as solved, and the exit
    // status is the same.
    if (a.dryRun) continue;
    std::ofstream f(SolutionFile(level), std::ios::binary | std::ios::trunc);
    f << r.solution.ToJson();
    // A failed write ends the whole run at once. Files written for earlier levels stay, and later
    // levels are not played.
    if (!f.good()) {
      err << SolutionFile(level) << ": cannot be written\n";
      return 1;
    }
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  out << "solved " << solved << " of " << a.levels.size() << " levels in " << s << " s (" << battles.frames()
      << " frames in this process)\n";
  return failed == 0 ? 0 : 1;
}

int Check(const Args& a, std::ostream& out, std::ostream& err) {
  LevelBattles battles;
  SolveOptions options;
  // The seed keeps its default, as Parse does not take --seed for check, so repeated checks play
  // the bad drawing with the same seed.
  options.jobs = a.solve.jobs;
  LevelSolver solver(battles, options);
  int failures = 0;
  // Every drawing first, so that the jobs share one batch (the longest battles spread over them).
  std::vector<LevelSolver::Battle> list;
  // Runs parallel to list, as does mustWin. Each battle must be pushed to all three together,
  // since the results are read with one index.
  std::vector<std::string> what;
  std::vector<bool> mustWin;
  for (int level : a.levels) {
    // Skipping covers the stored solution only; the bad drawing of the level is still played
    // below.
    if (a.solutions && a.skip.count(level)) {
      out << "SKIP level " << level
          << ", stored solution: left out with --skip (no winning drawing is known)\n";
    } else if (a.solutions) {
      LevelSolution s;
      std::string error;
      if (!LoadSolution(level, s, error)) {
        err << "FAIL level " << level << ": " << error << "\n";
        ++failures;
      } else {
        // A drawing with a troop the player does not have yet proves nothing.
        const std::vector<int> unlocked = TroopUnlocks::UnlockedOnReaching(level);
        const std::set<int> have(unlocked.begin(), unlocked.end());
        bool ok = true;
        // Goes through every stroke to name each locked troop, but the level adds just one to the
        // failures.
        for (const DrawnStroke& st : s.strokes)
          if (!have.count(st.troop)) {
            err << "FAIL level " << level << ": the stored solution draws troop " << st.troop
                << ", which is not unlocked on reaching the level\n";
            ok = false;
          }
        if (!ok) {
          ++failures;
        } else {
          // Replayed with the seed stored beside the drawing, because a win is only known for that
          // pair.
          list.push_back({level, s.strokes, s.seed});
          what.push_back("stored solution");
          mustWin.push_back(true);
        }
      }
    }
    // Levels below BAD_FROM are not held to losing with the bad drawing. If the setup fails here,
    // a solution already queued for the level is still played.
    if (a.bad && level >= BAD_FROM) {
      LevelSetup setup;
      std::string error;
      if (!battles.Setup(level, setup, error)) {
        err << "FAIL level " << level << ": " << error << "\n";
        ++failures;
        continue;
      }
      list.push_back({level, BadDrawing(setup), solver.BattleSeed(level)});
      what.push_back("one soldier of the first troop");
      mustWin.push_back(false);
    }
  }
  // Called without untilWin: the first victory would end the outcomes early, and the loop below
  // reads one for each battle.
  const std::vector<BattleOutcome> o = solver.PlayAll(list);
  for (size_t k = 0; k < list.size(); ++k) {
    const BattleOutcome& r = o[k];
    // The error must be tested as well: a battle that was not played has no victory and would
    // otherwise pass as "must lose". A stand-off or an undecided battle does count as not winning.
    const bool ok = r.error.empty() && r.victory == mustWin[k];
    (ok ? out : err) << (ok ? "ok   " : "FAIL ") << "level " << list[k].level << ", " << what[k] << " ("
                     << (mustWin[k] ? "must win" : "must lose") << "): " << Describe(r) << "\n";
    if (!ok) ++failures;
  }
  out << (failures ? "levels check: " + std::to_string(failures) + " failed"
                   : std::string("levels check: all passed"))
      << " (" << battles.frames() << " frames in this process)\n";
  return failures ? 1 : 0;
}

// Types that hurt from a distance: a player draws them behind the others (charging and bomb
// carriers run in, so they go in front).
bool Shoots(const std::string& kind) {
  return RangedEquipment::IsRanged(kind) && kind != "BoarRider" && kind != "Bomb";
}

// Each troop type a player has on a level, leading the same sampled drawings: its win share against
// the others', to show whether the type the level brings wins it best.
int Troops(const Args& a, std::ostream& out, std::ostream& err) {
  LevelBattles battles;
  SolveOptions options;
  options.jobs = a.solve.jobs;
  options.seed = a.solve.seed;
  LevelSolver solver(battles, options);
  const TroopRosterData& roster = TroopRosterData::Get();
  const int samples = a.solve.samples;
  int failed = 0;
  for (int level : a.levels) {
    LevelSetup setup;
    std::string error;
    if (!battles.Setup(level, setup, error)) {
      err << "level " << level << ": " << error << "\n";
      ++failed;
      continue;
    }
    // Indexed by position in setup.troops, not by roster index, as LedDrawings expects.
    std::vector<bool> shoots;
    for (int t : setup.troops) shoots.push_back(Shoots(roster.troops[size_t(t)].kind));
    // One seed serves both the sampling and the battles of every lead, so the rows of a level
    // differ by the leading type and not by luck of the draw.
    const uint64_t seed = solver.BattleSeed(level);
    // Every lead draws at most as many soldiers as the new type's button holds: the types are
    // compared soldier for soldier, not by the ink of their buttons.
    const std::vector<int> fresh = NewTroops(level);
    // Stays 0, which means no limit, when a level named by hand brings no new type. With several
    // new types the largest button counts: for 6 and 9 ink the limit is 9 soldiers.
    int most = 0;
    for (size_t k = 0; k < setup.troops.size(); ++k)
      if (std::find(fresh.begin(), fresh.end(), setup.troops[k]) != fresh.end())
        most = std::max(most, setup.troopInk[k]);
    // The types compared: the new ones and those asked for (all by default).
    std::vector<size_t> leads;
    // Leads are positions in setup.troops, while a.types and fresh hold roster indices, hence the
    // step through t. A type asked for that the level does not have is left out silently.
    for (size_t k = 0; k < setup.troops.size(); ++k) {
      const int t = setup.troops[k];
      if (a.types.empty() || a.types.count(t) || std::find(fresh.begin(), fresh.end(), t) != fresh.end())
        leads.push_back(k);
    }
    // Filled lead by lead with samples drawings each; the outcome index below depends on this
    // layout.
    std::vector<LevelSolver::Battle> list;
    for (size_t k : leads)
      for (const std::vector<DrawnStroke>& d : LedDrawings(setup, int(k), shoots, seed, samples, most))
        list.push_back({level, d, seed});
    const std::vector<BattleOutcome> o = solver.PlayAll(list);
    struct Row {
      int troop = 0, wins = 0, played = 0;
      double ownLeft = 0;  // mean share of the own army alive at the end of the won battles
    };
    std::vector<Row> rows;
    for (size_t j = 0; j < leads.size(); ++j) {
      Row r;
      r.troop = setup.troops[leads[j]];
      for (int i = 0; i < samples; ++i) {
        // With 16 samples, drawing 3 of the third lead (j = 2) is at 2 * 16 + 3 = 35.
        const BattleOutcome& b = o[j * size_t(samples) + size_t(i)];
        // An unplayed battle counts neither as a loss nor in the share; the row is marked further
        // down instead.
        if (!b.error.empty()) continue;
        ++r.played;
        // The test on deployed keeps the division below from dividing by zero.
        if (b.victory && b.deployed > 0) {
          ++r.wins;
          r.ownLeft += double(b.ownAlive) / b.deployed;
        }
      }
      // Turns the sum into a mean over the wins: 6 of 10 and 8 of 10 alive give 1.4 / 2 = 0.7.
      // Without a win it stays 0.
      if (r.wins) r.ownLeft /= r.wins;
      rows.push_back(r);
    }
    // Ranked by win share, then by what is left of the army when it wins.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
      // Full ties keep the order of setup.troops, because the sort is stable.
      return x.wins != y.wins ? x.wins > y.wins : x.ownLeft > y.ownLeft;
    });
    auto isNew = [&](int t) { return std::find(fresh.begin(), fresh.end(), t) != fresh.end(); };
    char line[300];
    std::snprintf(line, sizeof line, "level %2d %-18s ink %2d vs %2d, %d drawings a type:", level,
                  ("\"" + setup.title + "\"").c_str(), setup.totalInk, setup.enemies, samples);
    out << line << "\n";
    for (const Row& r : rows) {
      std::snprintf(line, sizeof line, "  %-17s %s %2d/%-2d win %.2f, own left %3.0f %%%s",
                    roster.troops[size_t(r.troop)].name.c_str(), isNew(r.troop) ? "new" : "   ", r.wins,
                    r.played, r.played ? double(r.wins) / r.played : 0.0, 100 * r.ownLeft,
                    r.played < samples ? " (some battles not played)" : "");
      out << line << "\n";
      // A row with unplayed battles makes the command return 1, once per row however many are
      // missing.
      if (r.played < samples) ++failed;
    }
    for (int t : fresh) {
      const Row* mine = nullptr;
      const Row* other = nullptr;
      // The rows are ranked, so the first one that is not new is the strongest older type. Other
      // new types are passed over and never serve as the rival.
      for (const Row& r : rows)
        if (r.troop == t)
          mine = &r;
        else if (!isNew(r.troop) && !other)
          other = &r;
      // The level's setup may not offer this type, and then there is no row to judge.
      if (!mine) continue;
      const double share = mine->played ? double(mine->wins) / mine->played : 0;
      const double otherShare = other && other->played ? double(other->wins) / other->played : 0;
      // The last condition covers a full tie, where the stable sort may have put the older type
      // first. The verdict is only printed and does not change the exit status.
      const bool best =
          !other || mine == &rows.front() || (mine->wins == other->wins && mine->ownLeft >= other->ownLeft);
      std::snprintf(line, sizeof line, "level %2d new %s win %.2f, best other %s %.2f: %s", level,
                    roster.troops[size_t(t)].name.c_str(), share,
                    other ? roster.troops[size_t(other->troop)].name.c_str() : "-", otherShare,
                    best ? "the new type wins it best" : "NOT the best");
      out << line << "\n" << std::flush;
    }
  }
  return failed == 0 ? 0 : 1;
}

int Report(const Args& a, std::ostream& out, std::ostream& err) {
  const int maxLevel = DeploymentSettings::Get().maxLevel;
  const TroopRosterData& roster = TroopRosterData::Get();
  std::vector<DifficultyPoint> points;
  int missing = 0;
  // Covers every level, as this verb takes no level arguments.
  for (int level = 0; level < maxLevel; ++level) {
    DifficultyPoint p;
    p.level = level;
    LevelSolution s;
    std::string error;
    if (LoadSolution(level, s, error)) {
      p.solved = true;
      p.winShare = s.winShare;
    } else {
      // A missing solution is no failure here: the level still gets its point, marked unsolved,
      // and the exit status stays 0.
      err << "level " << level << ": " << error << "\n";
      ++missing;
    }
    for (size_t t = 0; t < roster.troops.size(); ++t)
      if (level > 0 && TroopUnlocks::FirstLevelWith(int(t), maxLevel) == level)
        p.introduces.push_back(roster.troops[t].name);
    points.push_back(p);
  }
  // The chart and the encoder must get the same size, since the pixel bytes do not carry it.
  constexpr int kWidth = 1400, kHeight = 620;
  const std::vector<uint8_t> rgb = DrawDifficultyChart(points, kWidth, kHeight);
  const std::vector<uint8_t> png = zen::ScreenCapture::EncodePng(kWidth, kHeight, 3, rgb.data());
  std::ofstream f(a.out, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  // The empty image is tested separately because writing zero bytes succeeds. By then the old file
  // has already been emptied.
  if (png.empty() || !f.good()) {
    err << a.out << ": cannot be written\n";
    return 1;
  }
  out << "wrote " << a.out << " (" << maxLevel << " levels, " << missing << " without a solution)\n";
  return 0;
}

}  // namespace

int RunLevelsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Checked before parsing, because Parse judges options by the verb and the last return below
  // takes whatever is left to be report.
  if (args.empty() ||
      (args[0] != "solve" && args[0] != "check" && args[0] != "report" && args[0] != "troops")) {
    err << kUsage;
    return 2;
  }
  Args a;
  std::string error;
  if (!Parse(args[0], std::vector<std::string>(args.begin() + 1, args.end()), a, error)) {
    err << "zentrilo levels " << args[0] << ": " << error << "\n" << kUsage;
    return 2;
  }
  if (args[0] == "solve") return Solve(a, out, err);
  if (args[0] == "check") return Check(a, out, err);
  if (args[0] == "troops") return Troops(a, out, err);
  return Report(a, out, err);
}
