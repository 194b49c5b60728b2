#include "platform/app/options.h"

#include <cstdlib>
#include <cstring>

namespace zen {

std::string UsageText() {
  return "usage: zentrilo [options] [command]\n"
         "\n"
         "options:\n"
         "  --headless          run without a window, with a fixed frame time of 1/60 s\n"
         "  --draw              headless: draw every frame (default: only frames a screenshot asks for)\n"
         "  --frames N          stop after N frames\n"
         "  --seconds S         stop after S seconds of game time (headless default: 10)\n"
         "  --seed N            seed the random generator (same seed and inputs, same run)\n"
         "  --size WxH          window size in pixels (default 540x960)\n"
         "  --fullscreen        start in fullscreen\n"
         "  --fps N             target frame rate of the window (default 60)\n"
         "  --data-dir DIR      where the settings store lives (default $XDG_DATA_HOME/zentrilo)\n"
         "  --script FILE       run the automation steps of a JSON scenario\n"
         "  --state-out FILE    write the game state as JSON at the end\n"
         "  --trace             also write the state after every scenario step\n"
         "  --demo              play the current level automatically\n"
         "  --ads MODE          rewarded videos: ready (default), unavailable (every load fails and\n"
         "                      is retried) or fail (a video loads but cannot be shown)\n"
         "  --verbose           echo every developer log line to stderr (default: warnings and errors)\n"
         "  --help              show this text\n"
         "\n"
         "commands:\n"
         "  prefs list | get KEY | set KEY VALUE [--type int|float|string] | delete KEY | reset --yes\n"
         "  analytics list [--last N]\n"
         "\n"
         "environment: ZENTRILO_DATA_DIR overrides the data directory; ZEN_ASSETS the assets folder.\n";
}

static bool ParseLong(const char* s, long& out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!*s || *end) return false;
  out = v;
  return true;
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  auto need = [&](int& i, const char* name) -> const char* {
    if (i + 1 >= argc) {
      error = std::string(name) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (!o.command.empty()) {  // everything after the subcommand belongs to it
      o.command.push_back(a);
      continue;
    }
    if (a == "--headless")
      o.headless = true;
    else if (a == "--fullscreen")
      o.fullscreen = true;
    else if (a == "--demo")
      o.demo = true;
    else if (a == "--trace")
      o.trace = true;
    else if (a == "--verbose" || a == "-v")
      o.verbose = true;
    else if (a == "--draw")
      o.draw = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--frames" || a == "--seed" || a == "--fps") {
      const char* v = need(i, a.c_str());
      long n;
      if (!v) return std::nullopt;
      if (!ParseLong(v, n) || n < 0) {
        error = a + " needs a non-negative integer";
        return std::nullopt;
      }
      if (a == "--frames")
        o.frames = n;
      else if (a == "--seed")
        o.seed = uint64_t(n);
      else if (n > 0)
        o.fps = int(n);
    } else if (a == "--seconds") {
      const char* v = need(i, "--seconds");
      if (!v) return std::nullopt;
      char* end = nullptr;
      double s = std::strtod(v, &end);
      if (!*v || *end || s < 0) {
        error = "--seconds needs a non-negative number";
        return std::nullopt;
      }
      o.seconds = s;
    } else if (a == "--size") {
      const char* v = need(i, "--size");
      int w = 0, h = 0;
      char x = 0;
      if (!v || std::sscanf(v, "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 64 || h < 64 || w > 16384 ||
          h > 16384) {
        error = "--size needs WxH, for example 540x960";
        return std::nullopt;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--ads") {
      const char* v = need(i, "--ads");
      if (!v) return std::nullopt;
      std::string m = v;
      if (m != "ready" && m != "unavailable" && m != "fail") {
        error = "--ads needs ready, unavailable or fail";
        return std::nullopt;
      }
      o.ads = m;
    } else if (a == "--data-dir" || a == "--script" || a == "--state-out") {
      const char* v = need(i, a.c_str());
      if (!v) return std::nullopt;
      (a == "--data-dir" ? o.dataDir : a == "--script" ? o.script : o.stateOut) = v;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else {
      o.command.push_back(a);
    }
  }
  return o;
}

}  // namespace zen
