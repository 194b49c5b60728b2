// Where the game keeps its settings file: the user's data directory, chosen from the command line,
// the environment and the XDG base-directory rules, in that order.
#pragma once

#include <string>

namespace zen {

/// The environment variables that decide the data directory; empty means unset.
struct DataDirEnv {
  std::string zentriloDataDir;  ///< ZENTRILO_DATA_DIR
  std::string xdgDataHome;      ///< XDG_DATA_HOME
  std::string home;             ///< HOME, or the password database's home when HOME is unset

  /// Reads the variables from this process.
  static DataDirEnv FromProcess();
};

/// The data directory: `cliOverride` (from `--data-dir`) if not empty, else ZENTRILO_DATA_DIR, else
/// `$XDG_DATA_HOME/zentrilo` (only an absolute XDG_DATA_HOME counts), else `$HOME/.local/share/zentrilo`.
/// Empty when none of them is known; the caller then keeps settings in memory.
std::string ResolveDataDir(const std::string& cliOverride, const DataDirEnv& env);

/// ResolveDataDir with this process's environment.
std::string ResolveDataDir(const std::string& cliOverride);

}  // namespace zen
