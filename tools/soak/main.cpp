// zentrilo-soak: plays many seeded battles of the real game, headless, and checks that the fight
// decides every one of them.
//   zentrilo-soak --game PATH [--battles 60] [--seed 1] [--jobs 2] [--timeout 300] [--wall 1800]
//                 [--from I | --only I] [--work DIR] [--assets DIR] [--keep]
// Battle i (0-based) plays level template i mod L (L templates, from the deployment data), with the
// demo's line of soldiers in even rounds over the templates and a random scribble in odd ones; a
// random-drawing battle also has a random set of troop types unlocked. Its seed is seed + i, so one
// battle is reproduced alone by the command printed for it. Each battle is one run of the game in
// its own data directory: `zentrilo --headless --seed S --data-dir D --script D/battle.json`.
// `--only I` plays battle I alone, `--from I` the battles from I on (to go on with a run that was
// stopped). Every battle ends one of four ways: decided by the fight; undecided (the fight went on
// to the timeout); not played (the game could not play it to a result: a failing step, a crash, no
// end within the wall-clock limit, the soak stopped); or faulted (a result, but the game then
// failed, e.g. a sanitizer report at exit). Prints one line per battle and a summary: the counts,
// time to decide (median and worst, in game seconds and in wall seconds), the peak memory of a
// battle and the CPU time of all games. Exits 1 unless every battle was decided by the fight; a
// soak stopped by a signal kills its games, prints the summary so far and exits 1 too.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Options {
  std::string game;
  std::string assets;
  std::string work;
  long battles = 60;
  unsigned long long seed = 1;
  int jobs = 2;
  double timeout = 300;  // game seconds of fighting before a battle counts as undecided
  double wall = 1800;    // wall seconds a game may run before it is killed (a hang)
  long first = 0;        // first battle played
  bool only = false;     // play battle `first` alone
  bool keep = false;
};

enum class Outcome { NotPlayed, Decided, Undecided, Faulted };

struct Battle {
  long index = 0;
  int level = 0;
  bool random = false;
  unsigned long long seed = 0;
  std::vector<int> unlocked;  // troop indices unlocked besides the first
  // Outcome.
  bool played = false;  // the soak got to play it (false for battles a stopped soak never reached)
  Outcome outcome = Outcome::NotPlayed;
  bool victory = false;
  double gameSeconds = 0;  // from the go button to the result
  double wallSeconds = 0;
  long maxRssKb = 0;
  double cpuSeconds = 0;  // of every game run for the battle
  std::string problem;
};

// Set by SIGINT, SIGTERM or SIGHUP: no battle is started any more, and running games are killed.
volatile std::sig_atomic_t gStop = 0;
void OnStopSignal(int sig) { gStop = sig; }

const char* kUsage =
    "usage: zentrilo-soak --game PATH [--battles N] [--seed S] [--jobs J] [--timeout SECONDS]\n"
    "                     [--wall SECONDS] [--from I | --only I] [--work DIR] [--assets DIR] [--keep]\n";

bool ParseNumber(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

bool Parse(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--keep") {
      o.keep = true;
      continue;
    }
    if (i + 1 >= argc) {
      error = a + " needs a value";
      return false;
    }
    const char* v = argv[++i];
    double n = 0;
    if (a == "--game") {
      o.game = v;
    } else if (a == "--assets") {
      o.assets = v;
    } else if (a == "--work") {
      o.work = v;
    } else if (a == "--battles" || a == "--jobs") {
      if (!ParseNumber(v, 1, a == "--jobs" ? 256 : 1e7, n) || n != double(long(n))) {
        error = a + ": '" + v + "' is not a whole number in range";
        return false;
      }
      if (a == "--jobs")
        o.jobs = int(n);
      else
        o.battles = long(n);
    } else if (a == "--seed") {
      char* end = nullptr;
      errno = 0;
      o.seed = std::strtoull(v, &end, 10);
      if (errno != 0 || end == v || *end != '\0' || v[0] == '-' || o.seed > (1ull << 62)) {
        error = std::string("--seed: '") + v + "' is not a seed from 0 to 2^62";
        return false;
      }
    } else if (a == "--from" || a == "--only") {
      if (!ParseNumber(v, 0, 1e7, n) || n != double(long(n))) {
        error = a + ": '" + v + "' is not a battle number from 0";
        return false;
      }
      o.first = long(n);
      o.only = a == "--only";
    } else if (a == "--wall") {
      if (!ParseNumber(v, 1, 86400, o.wall)) {
        error = std::string("--wall: '") + v + "' is not a number of seconds from 1 to 86400";
        return false;
      }
    } else if (a == "--timeout") {
      if (!ParseNumber(v, 1, 36000, o.timeout)) {
        error = std::string("--timeout: '") + v + "' is not a number of seconds from 1 to 36000";
        return false;
      }
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  if (o.game.empty()) {
    error = "--game is required";
    return false;
  }
  if (o.first >= o.battles) {
    error =
        "--from/--only " + std::to_string(o.first) + " is not below --battles " + std::to_string(o.battles);
    return false;
  }
  return true;
}

// How a game run ended.
struct RunResult {
  int code = -1;         // exit status; 128 + signal when killed by one; -1 when it could not start
  int signal = 0;        // the signal that ended it, or 0
  bool hung = false;     // killed after the wall-clock limit
  bool stopped = false;  // killed because the soak was stopped
};

// Runs `args` with stdout and stderr into `log`; adds the child's peak memory and CPU time. The
// child dies with the worker thread that started it (a killed soak leaves no game running), and is
// killed after `wall` seconds or when the soak is stopped.
RunResult Run(const std::vector<std::string>& args, const std::string& log, double wall, long& maxRssKb,
              double& cpuSeconds) {
  RunResult r;
  if (gStop) {
    r.stopped = true;
    return r;
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {  // only async-signal-safe calls from here to exec
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || dup2(in, 0) < 0) _exit(127);
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return r;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if ((gStop && !r.stopped) || (seconds > wall && !r.hung)) {
      (gStop ? r.stopped : r.hung) = true;
      kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  maxRssKb = std::max(maxRssKb, long(usage.ru_maxrss));
  cpuSeconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  if (WIFEXITED(status)) {
    r.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
    r.code = 128 + r.signal;
  }
  return r;
}

std::string Scenario(bool random, double timeout) {
  std::ostringstream s;
  s << "[\n  {\"wait\": 0.5},\n  {\"press\": \"PlayButton\"},\n  {\"wait\": 0.5},\n  {\""
    << (random ? "deploy_random" : "deploy_line") << "\": {}},\n  {\"wait\": 0.5},\n"
    << "  {\"press\": \"GoButton\"},\n  {\"until\": \"ingame\", \"timeout\": 3},\n"
    << "  {\"report\": {}, \"timeout\": " << timeout << "}\n]\n";
  return s.str();
}

std::string Reproduce(const Options& o, const Battle& b, const std::string& dir) {
  std::ostringstream s;
  s << "rm -rf D && mkdir D && " << o.game << " --data-dir D prefs set Level_key " << b.level;
  for (int t : b.unlocked) s << " && " << o.game << " --data-dir D prefs set item_" << (t + 1) << " 1";
  s << " && " << o.game << " --headless --seed " << b.seed << " --data-dir D --script " << dir
    << "/battle.json";
  return s.str();
}

void Play(const Options& o, Battle& b, const std::string& dir) {
  b.played = true;
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string data = dir + "/data", log = dir + "/log.txt", script = dir + "/battle.json";
  std::ofstream(script) << Scenario(b.random, o.timeout);
  long rss = 0;
  std::vector<std::vector<std::string>> setup;
  setup.push_back({o.game, "--data-dir", data, "prefs", "set", "Level_key", std::to_string(b.level)});
  for (int t : b.unlocked)
    setup.push_back({o.game, "--data-dir", data, "prefs", "set", "item_" + std::to_string(t + 1), "1"});
  for (const auto& cmd : setup)
    if (RunResult r = Run(cmd, log, o.wall, rss, b.cpuSeconds); r.code != 0) {
      b.problem = r.stopped ? "the soak was stopped"
                            : "setting up the store failed (exit " + std::to_string(r.code) + ")";
      return;
    }
  const auto start = std::chrono::steady_clock::now();
  // The game-time guard lies beyond the battle's own timeout: a hang is a failure, never a pass.
  const RunResult r = Run({o.game, "--headless", "--seed", std::to_string(b.seed), "--data-dir", data,
                           "--script", script, "--seconds", std::to_string(int(o.timeout) + 60)},
                          log, o.wall, b.maxRssKb, b.cpuSeconds);
  b.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bool decided = false, undecided = false;
  std::string firstError;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    char result[16] = {};
    double seconds = 0;
    if (std::sscanf(line.c_str(), "result: %15s after %lf s", result, &seconds) == 2) {
      decided = true;
      b.victory = std::strcmp(result, "VICTORY") == 0;
      b.gameSeconds = seconds;
    } else if (line.find("[error]") != std::string::npos || line.find("ERROR: ") != std::string::npos ||
               line.find("runtime error:") != std::string::npos) {
      if (line.find("not decided") != std::string::npos) undecided = true;
      if (firstError.empty()) firstError = line;
    }
  }
  std::string how = "the game exited with " + std::to_string(r.code);
  if (r.signal)
    how = "the game was killed by signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")";
  if (r.hung) how = "the game did not end within " + std::to_string(int(o.wall)) + " s wall and was killed";
  if (r.stopped) how = "the soak was stopped";
  if (r.code == 0 && decided) {
    b.outcome = Outcome::Decided;
  } else if (decided && !r.stopped) {
    b.outcome = Outcome::Faulted;
    b.problem = how + " after the result" + (firstError.empty() ? "" : ": " + firstError);
  } else if (undecided && !r.hung && !r.stopped && !r.signal) {
    b.outcome = Outcome::Undecided;
    b.problem = firstError;
  } else {
    b.outcome = Outcome::NotPlayed;
    b.problem = firstError.empty() ? (r.code == 0 ? "no result reported" : how) : how + ": " + firstError;
  }
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!Parse(argc, argv, o, error)) {
    std::fprintf(stderr, "zentrilo-soak: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  o.game = fs::absolute(o.game).string();
  if (access(o.game.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "zentrilo-soak: --game: '%s' is not an executable\n", o.game.c_str());
    return 2;
  }
  if (o.assets.empty()) {
    const char* env = std::getenv("ZEN_ASSETS");
    o.assets = env && *env ? env : ZEN_SOURCE_ASSETS;
  }
  setenv("ZEN_ASSETS", o.assets.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The software renderer starts a thread per core in every game; with a job per core they would
  // only contend.
  setenv("LP_NUM_THREADS", "1", 0);

  // How many level templates and troop types the game has.
  int levels = 0, troops = 0;
  try {
    const auto deployment = nlohmann::json::parse(std::ifstream(o.assets + "/data/deployment.json"));
    const auto roster = nlohmann::json::parse(std::ifstream(o.assets + "/data/troops.json"));
    levels = deployment.at("maxLevel").get<int>();
    troops = int(roster.at("troops").size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentrilo-soak: %s/data: %s\n", o.assets.c_str(), e.what());
    return 2;
  }
  if (levels < 1 || levels > 1000 || troops < 1 || troops > 1000) {
    std::fprintf(stderr, "zentrilo-soak: %s/data: %d level templates and %d troop types are out of range\n",
                 o.assets.c_str(), levels, troops);
    return 2;
  }
  if (o.work.empty())
    o.work = (fs::temp_directory_path() / ("zentrilo-soak-" + std::to_string(getpid()))).string();
  fs::create_directories(o.work);

  std::vector<Battle> battles(size_t(o.battles));
  for (long i = 0; i < o.battles; ++i) {
    Battle& b = battles[size_t(i)];
    b.index = i;
    b.level = int(i % levels);
    b.random = (i / levels) % 2 == 1;
    b.seed = o.seed + (unsigned long long)i;
    if (b.random) {
      std::mt19937_64 rng(b.seed);
      for (int t = 1; t < troops; ++t)
        if (rng() % 2) b.unlocked.push_back(t);
    }
  }

  // The battles this run plays: all, the ones from --from on, or the one of --only.
  const long first = o.first, last = o.only ? o.first + 1 : o.battles;
  const long count = last - first;
  std::printf(
      "soak: %ld battles over %d level templates, battles %ld to %ld, seeds %llu to %llu, %d jobs, %s\n",
      count, levels, first, last - 1, o.seed + (unsigned long long)first,
      o.seed + (unsigned long long)(last - 1), o.jobs, o.game.c_str());
  std::fflush(stdout);
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &stop, nullptr);

  const auto start = std::chrono::steady_clock::now();
  std::atomic<long> next{first};
  std::mutex print;
  auto worker = [&] {
    for (long i; !gStop && (i = next++) < last;) {
      Battle& b = battles[size_t(i)];
      const std::string dir = o.work + "/" + std::to_string(i);
      Play(o, b, dir);
      const bool ok = b.outcome == Outcome::Decided;
      std::lock_guard lock(print);
      std::printf("battle %ld: level %d, %s drawing, seed %llu: ", i, b.level, b.random ? "random" : "line",
                  b.seed);
      if (b.outcome == Outcome::Decided || b.outcome == Outcome::Faulted)
        std::printf("%s%s after %.1f s", b.outcome == Outcome::Faulted ? "FAULTED " : "",
                    b.victory ? "VICTORY" : "DEFEAT", b.gameSeconds);
      else
        std::printf("%s", b.outcome == Outcome::Undecided ? "UNDECIDED" : "NOT PLAYED");
      std::printf(" (%.2f s wall, %.0f MB)\n", b.wallSeconds, double(b.maxRssKb) / 1024);
      if (!ok) {
        std::printf("  problem: %s\n  reproduce: %s\n", b.problem.c_str(), Reproduce(o, b, dir).c_str());
      } else if (!o.keep) {
        std::error_code ec;
        fs::remove_all(dir, ec);
      }
      std::fflush(stdout);
    }
  };
  std::vector<std::thread> pool;
  for (int j = 0; j < std::min<long>(o.jobs, count); ++j) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  long decided = 0, undecided = 0, notPlayed = 0, faulted = 0, victories = 0, unreached = 0, peakKb = 0;
  long resume = -1;  // the first battle the stop left unplayed
  double cpu = 0;
  std::vector<double> game, walls;
  double worstGame = 0, worstWall = 0;
  for (long i = first; i < last; ++i) {
    const Battle& b = battles[size_t(i)];
    peakKb = std::max(peakKb, b.maxRssKb);
    cpu += b.cpuSeconds;
    unreached += !b.played;
    if (resume < 0 && (!b.played || b.problem == "the soak was stopped")) resume = i;
    switch (b.outcome) {
      case Outcome::NotPlayed:
        ++notPlayed;
        continue;
      case Outcome::Undecided:
        ++undecided;
        continue;
      case Outcome::Faulted:
        ++faulted;
        continue;
      case Outcome::Decided:
        break;
    }
    ++decided;
    victories += b.victory;
    game.push_back(b.gameSeconds);
    walls.push_back(b.wallSeconds);
    worstGame = std::max(worstGame, b.gameSeconds);
    worstWall = std::max(worstWall, b.wallSeconds);
  }
  const long failed = count - decided;
  std::printf("soak: decided %ld of %ld battles (%.1f %%): %ld victories, %ld defeats\n", decided, count,
              100.0 * double(decided) / double(count), victories, decided - victories);
  std::printf(
      "soak: time to decide: median %.1f s, worst %.1f s of game time; median %.2f s, worst %.2f s wall\n",
      Median(game), worstGame, Median(walls), worstWall);
  std::printf("soak: peak memory of a battle: %.0f MB; whole soak %.1f s wall, %.1f s CPU of the games\n",
              double(peakKb) / 1024, wall, cpu);
  if (gStop)
    std::printf("soak: STOPPED by signal %d (%s): %ld battles were never started; go on with --from %ld\n",
                int(gStop), strsignal(int(gStop)), unreached, resume);
  std::printf(
      "soak: summary: %ld battles: %ld decided, %ld undecided, %ld not played, %ld faulted; game time median "
      "%.1f s, "
      "worst %.1f s; peak %.0f MB; %.0f CPU-s; %s\n",
      count, decided, undecided, notPlayed, faulted, Median(game), worstGame, double(peakKb) / 1024, cpu,
      failed ? "FAILED" : "every battle decided by the fight");
  if (failed == 0 && !o.keep) {
    std::error_code ec;
    fs::remove_all(o.work, ec);
  }
  if (failed) std::printf("soak: FAILED: %ld battles not decided (kept under %s)\n", failed, o.work.c_str());
  std::fflush(stdout);
  return failed ? 1 : 0;
}
