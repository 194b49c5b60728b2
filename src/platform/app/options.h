// Command-line options of the zentrilo executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zen {

struct Options {
  bool headless = false;
  bool fullscreen = false;
  bool demo = false;
  bool trace = false;
  bool verbose = false;  // every developer log line on stderr, not only warnings and errors
  bool draw = false;     // headless: draw every frame, not only those a screenshot asks for
  bool help = false;
  int width = 540, height = 960;
  int fps = 60;
  std::optional<uint64_t> seed;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::string dataDir;               // --data-dir; empty: the default data directory
  std::string script;                // --script FILE
  std::string stateOut;              // --state-out FILE
  std::string ads;                   // --ads ready|unavailable|fail; empty: the stored setting
  std::vector<std::string> command;  // a subcommand and its arguments ("prefs list")
};

/// Parses argv. Answers nullopt and fills `error` on a bad option.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
/// The --help text.
std::string UsageText();

}  // namespace zen
