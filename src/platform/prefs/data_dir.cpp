#include "platform/prefs/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace zen {
namespace {

constexpr const char* kAppDir = "zentrilo";

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Join(const std::string& dir, const std::string& leaf) {
  if (!dir.empty() && dir.back() == '/') return dir + leaf;
  return dir + "/" + leaf;
}

}  // namespace

DataDirEnv DataDirEnv::FromProcess() {
  DataDirEnv env;
  env.zentriloDataDir = EnvOrEmpty("ZENTRILO_DATA_DIR");
  env.xdgDataHome = EnvOrEmpty("XDG_DATA_HOME");
  env.home = EnvOrEmpty("HOME");
  if (env.home.empty()) {
    // Services and some launchers start programs without HOME; the account still has a home.
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) env.home = pw->pw_dir;
  }
  return env;
}

std::string ResolveDataDir(const std::string& cliOverride, const DataDirEnv& env) {
  if (!cliOverride.empty()) return cliOverride;
  if (!env.zentriloDataDir.empty()) return env.zentriloDataDir;
  // The XDG rules say a relative value is invalid and must be ignored.
  if (!env.xdgDataHome.empty() && env.xdgDataHome.front() == '/') return Join(env.xdgDataHome, kAppDir);
  if (!env.home.empty()) return Join(Join(env.home, ".local/share"), kAppDir);
  return {};
}

std::string ResolveDataDir(const std::string& cliOverride) {
  return ResolveDataDir(cliOverride, DataDirEnv::FromProcess());
}

}  // namespace zen
