/*
 * Turns the command line into an Options value in one pass from left to right, and holds the help
 * text. An option that takes a value consumes the next argument and stores it only after it passes
 * its check; the first bad one ends the parse with a message in `error` and no Options. Whole
 * numbers share one strict digit reader, while seconds go through strtod. The first argument that
 * is not an option starts the subcommand and ends option parsing, so options have to stand before
 * it.
 */
#include "platform/app/options.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zen {

// The ranges are typed out here by hand: a change to kMaxSeconds, kMinSide, kMaxSide or the fps
// bounds has to be repeated in this text.
std::string UsageText() {
  return "usage: zentrilo [options] [command]\n"
         "\n"
         "options:\n"
         "  --headless          run without a window, with a fixed frame time of 1/60 s\n"
         "  --draw              headless: draw every frame (default: only frames a screenshot asks for)\n"
         "  --frames N          stop after N frames\n"
         "  --seconds S         stop after S seconds of game time, at most 86400 (headless default: 10)\n"
         "  --seed N            seed the random generator, 0 to 2^64-1 (same seed and inputs, same run)\n"
         "  --size WxH          window size in pixels, 64 to 8192 a side (default 540x960)\n"
         "  --fullscreen        start in fullscreen\n"
         "  --fps N             target frame rate of the window, 1 to 1000 (default 60)\n"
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
         "  levels solve [N...] | check [N...] | report   the level bot (zentrilo levels for its options)\n"
         "\n"
         "environment: ZENTRILO_DATA_DIR overrides the data directory; ZEN_ASSETS the assets folder.\n";
}

namespace {

// Headless runs are bounded: a day of game time, or of frames at 60 per second.
constexpr double kMaxSeconds = 86400;
// 86400 * 60 = 5184000 fits even a 32-bit long, so the parsed value survives its cast to long.
constexpr long kMaxFrames = 86400L * 60;
// Larger than any phone's screen; the device must also be able to draw it (checked once it opens).
constexpr int kMinSide = 64, kMaxSide = 8192;

// A whole number in [lo, hi], every character a digit (no sign, no spaces, no junk after it).
bool ParseWhole(const char* s, uint64_t lo, uint64_t hi, uint64_t& out) {
  // Without this test an empty string would skip the loop and count as 0.
  if (!*s) return false;
  uint64_t v = 0;
  for (const char* p = s; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    const uint64_t d = uint64_t(*p - '0');
    // Tested before multiplying, because unsigned overflow would wrap unnoticed. With v =
    // 1844674407370955161 a next digit of 5 gives exactly UINT64_MAX and passes, while a 6 lowers
    // the limit to 1844674407370955160 and is refused.
    if (v > (UINT64_MAX - d) / 10) return false;  // more than 64 bits
    v = v * 10 + d;
  }
  // `out` is written only on success, so a refused value leaves the caller's variable as it was.
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

// A repeated option overwrites the earlier value. --help only sets a flag, so a bad option after
// it still fails the parse.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  // Moves the loop's own index through the reference, so the value is not read again as an option.
  // It takes whatever comes next: in "--script --demo" the path is "--demo".
  auto need = [&](int& i, const char* name) -> const char* {
    if (i + 1 >= argc) {
      error = std::string(name) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Tested before any option name, so in "prefs list --headless" the last word goes to the
    // subcommand and the run is not made headless.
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
      if (!v) return std::nullopt;
      uint64_t n = 0;
      if (a == "--seed") {
        if (!ParseWhole(v, 0, UINT64_MAX, n)) {
          error = "--seed needs a whole number from 0 to 18446744073709551615";
          return std::nullopt;
        }
        // The field is optional, which keeps an explicit seed of 0 apart from no seed given.
        o.seed = n;
      } else if (a == "--frames") {
        if (!ParseWhole(v, 0, kMaxFrames, n)) {
          error = "--frames needs a whole number from 0 to " + std::to_string(kMaxFrames);
          return std::nullopt;
        }
        o.frames = long(n);
      } else {
        if (!ParseWhole(v, 1, 1000, n)) {
          error = "--fps needs a whole number from 1 to 1000";
          return std::nullopt;
        }
        o.fps = int(n);
      }
    } else if (a == "--seconds") {
      const char* v = need(i, "--seconds");
      if (!v) return std::nullopt;
      char* end = nullptr;
      // `end` stops at the first character that is not part of the number: "1e3" reads as 1000,
      // while "5s" stops at the s and is refused. An empty value also leaves *end at zero, hence
      // the separate test of *v.
      double s = std::strtod(v, &end);
      // nan and inf would never be reached: the run would not end.
      if (!*v || *end || !std::isfinite(s) || s < 0 || s > kMaxSeconds) {
        error =
            "--seconds needs a non-negative number of seconds, at most " + std::to_string(long(kMaxSeconds));
        return std::nullopt;
      }
      o.seconds = s;
    } else if (a == "--size") {
      const char* v = need(i, "--size");
      if (!v) return std::nullopt;
      // Splits at the first x: "540x960x2" leaves "960x2" as the height, which the digit reader
      // refuses. The width is copied out because that reader runs to the terminating zero.
      const char* x = std::strchr(v, 'x');
      uint64_t w = 0, h = 0;
      if (!x || !ParseWhole(std::string(v, x).c_str(), kMinSide, kMaxSide, w) ||
          !ParseWhole(x + 1, kMinSide, kMaxSide, h)) {
        error = "--size needs WxH, for example 540x960, each side from " + std::to_string(kMinSide) + " to " +
                std::to_string(kMaxSide);
        return std::nullopt;
      }
      o.width = int(w);
      o.height = int(h);
    } else if (a == "--ads") {
      const char* v = need(i, "--ads");
      if (!v) return std::nullopt;
      std::string m = v;
      // An empty mode is refused too, since an empty `ads` means the stored setting.
      if (m != "ready" && m != "unavailable" && m != "fail") {
        error = "--ads needs ready, unavailable or fail";
        return std::nullopt;
      }
      o.ads = m;
    } else if (a == "--data-dir" || a == "--script" || a == "--state-out") {
      const char* v = need(i, a.c_str());
      if (!v) return std::nullopt;
      // An empty value would quietly mean the default (the player's own store, for --data-dir).
      if (!*v) {
        error = a + " needs a non-empty path";
        return std::nullopt;
      }
      (a == "--data-dir" ? o.dataDir : a == "--script" ? o.script : o.stateOut) = v;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else {
      // A lone "-" or an empty argument also lands here as the first command word.
      o.command.push_back(a);
    }
  }
  // Combinations and command words are not checked here: --draw without --headless passes.
  return o;
}

}  // namespace zen
