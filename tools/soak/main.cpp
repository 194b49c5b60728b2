// zentrilo-soak: plays many seeded battles of the real game, headless, and checks that the fight
// decides every one of them.
//   zentrilo-soak --game PATH [--battles 60] [--seed 1] [--jobs 2] [--timeout 300] [--work DIR]
//                 [--assets DIR] [--keep]
// Battle i (0-based) plays level template i mod L (L templates, from the deployment data), with the
// demo's line of soldiers in even rounds over the templates and a random scribble in odd ones; a
// random-drawing battle also has a random set of troop types unlocked. Its seed is seed + i, so one
// battle is reproduced alone by the command printed for it. Each battle is one run of the game in
// its own data directory: `zentrilo --headless --seed S --data-dir D --script D/battle.json`.
// Prints one line per battle and a summary: decided share, time to decide (median and worst, in
// game seconds and in wall seconds) and the peak memory of a battle. Exits 1 unless every battle
// was decided by the fight.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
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
  bool keep = false;
};

struct Battle {
  long index = 0;
  int level = 0;
  bool random = false;
  unsigned long long seed = 0;
  std::vector<int> unlocked;  // troop indices unlocked besides the first
  // Outcome.
  bool ran = false;      // the game ran to the end of its scenario
  bool decided = false;  // the fight ended with a result
  bool victory = false;
  double gameSeconds = 0;  // from the go button to the result
  double wallSeconds = 0;
  long maxRssKb = 0;
  std::string problem;
};

const char* kUsage =
    "usage: zentrilo-soak --game PATH [--battles N] [--seed S] [--jobs J] [--timeout SECONDS]\n"
    "                     [--work DIR] [--assets DIR] [--keep]\n";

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
  return true;
}

// Runs `args` with stdout and stderr into `log`; answers the exit status (-1 when it could not
// start) and fills the child's peak memory.
int Run(const std::vector<std::string>& args, const std::string& log, long& maxRssKb) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (err != 0) return -1;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) return -1;
  maxRssKb = std::max(maxRssKb, long(usage.ru_maxrss));
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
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
    if (int rc = Run(cmd, log, rss); rc != 0) {
      b.problem = "setting up the store failed (exit " + std::to_string(rc) + ")";
      return;
    }
  const auto start = std::chrono::steady_clock::now();
  // The game-time guard lies beyond the battle's own timeout: a hang is a failure, never a pass.
  const int rc = Run({o.game, "--headless", "--seed", std::to_string(b.seed), "--data-dir", data, "--script",
                      script, "--seconds", std::to_string(int(o.timeout) + 60)},
                     log, b.maxRssKb);
  b.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  b.ran = rc == 0;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    char result[16] = {};
    double seconds = 0;
    if (std::sscanf(line.c_str(), "result: %15s after %lf s", result, &seconds) == 2) {
      b.decided = true;
      b.victory = std::strcmp(result, "VICTORY") == 0;
      b.gameSeconds = seconds;
    } else if (b.problem.empty() &&
               (line.find("not decided") != std::string::npos || line.find("[error]") != std::string::npos)) {
      b.problem = line;
    }
  }
  if (!b.ran && b.problem.empty()) b.problem = "the game exited with " + std::to_string(rc);
  if (b.ran && !b.decided) b.problem = "no result reported";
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

  std::printf("soak: %ld battles over %d level templates, seeds %llu to %llu, %d jobs, %s\n", o.battles,
              levels, o.seed, o.seed + (unsigned long long)(o.battles - 1), o.jobs, o.game.c_str());
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  std::atomic<long> next{0};
  std::mutex print;
  auto worker = [&] {
    for (long i; (i = next++) < o.battles;) {
      Battle& b = battles[size_t(i)];
      const std::string dir = o.work + "/" + std::to_string(i);
      Play(o, b, dir);
      const bool ok = b.ran && b.decided;
      std::lock_guard lock(print);
      std::printf("battle %ld: level %d, %s drawing, seed %llu: ", i, b.level, b.random ? "random" : "line",
                  b.seed);
      if (b.decided)
        std::printf("%s after %.1f s", b.victory ? "VICTORY" : "DEFEAT", b.gameSeconds);
      else
        std::printf("UNDECIDED");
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
  for (int j = 0; j < std::min<long>(o.jobs, o.battles); ++j) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  long decided = 0, victories = 0, failed = 0, peakKb = 0;
  std::vector<double> game, walls;
  double worstGame = 0, worstWall = 0;
  for (const Battle& b : battles) {
    peakKb = std::max(peakKb, b.maxRssKb);
    if (!(b.ran && b.decided)) {
      ++failed;
      continue;
    }
    ++decided;
    victories += b.victory;
    game.push_back(b.gameSeconds);
    walls.push_back(b.wallSeconds);
    worstGame = std::max(worstGame, b.gameSeconds);
    worstWall = std::max(worstWall, b.wallSeconds);
  }
  std::printf("soak: decided %ld of %ld battles (%.1f %%): %ld victories, %ld defeats\n", decided, o.battles,
              100.0 * double(decided) / double(o.battles), victories, decided - victories);
  std::printf(
      "soak: time to decide: median %.1f s, worst %.1f s of game time; median %.2f s, worst %.2f s wall\n",
      Median(game), worstGame, Median(walls), worstWall);
  std::printf("soak: peak memory of a battle: %.0f MB; whole soak %.1f s wall\n", double(peakKb) / 1024,
              wall);
  if (failed == 0 && !o.keep) {
    std::error_code ec;
    fs::remove_all(o.work, ec);
  }
  if (failed) std::printf("soak: FAILED: %ld battles not decided (kept under %s)\n", failed, o.work.c_str());
  return failed ? 1 : 0;
}
