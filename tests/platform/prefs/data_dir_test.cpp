// Where the settings file goes: command line, then ZENTRILO_DATA_DIR, then the XDG rules.
#include "platform/prefs/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zen {
namespace {

// One lookup: the command-line directory, the environment in the order ZENTRILO_DATA_DIR,
// XDG_DATA_HOME, HOME, and the directory that must come out. The name labels a failing row.
struct DirCase {
  const char* name;
  std::string cli;
  DataDirEnv env;
  std::string expected;
};

TEST(PrefsDataDir, FirstKnownSourceWins) {
  const DirCase cases[] = {
      {"command line beats everything", "/cli", {"/z", "/xdg", "/home/u"}, "/cli"},
      {"ZENTRILO_DATA_DIR beats XDG", "", {"/z", "/xdg", "/home/u"}, "/z"},
      {"XDG_DATA_HOME gets our folder", "", {"", "/xdg", "/home/u"}, "/xdg/zentrilo"},
      {"XDG_DATA_HOME with a trailing slash", "", {"", "/xdg/", "/home/u"}, "/xdg/zentrilo"},
      {"relative XDG_DATA_HOME is ignored", "", {"", "rel/xdg", "/home/u"}, "/home/u/.local/share/zentrilo"},
      {"HOME fallback", "", {"", "", "/home/u"}, "/home/u/.local/share/zentrilo"},
      {"nothing known", "", {"", "", ""}, ""},
  };
  for (const DirCase& c : cases) {
    EXPECT_EQ(ResolveDataDir(c.cli, c.env), c.expected) << c.name;
  }
}

TEST(PrefsDataDir, ReadsTheProcessEnvironment) {
  const char* saved = std::getenv("ZENTRILO_DATA_DIR");
  // Copied before setenv, because changing the variable may invalidate the pointer that getenv
  // returned. After that, saved only tells whether the variable existed.
  const std::string restore = saved ? saved : "";
  setenv("ZENTRILO_DATA_DIR", "/from/env", 1);
  EXPECT_EQ(ResolveDataDir(""), "/from/env");
  EXPECT_EQ(ResolveDataDir("/cli"), "/cli");
  if (saved) {
    setenv("ZENTRILO_DATA_DIR", restore.c_str(), 1);
  } else {
    // A variable that was not set before is removed again, not left behind as an empty one, so
    // later tests see the environment unchanged.
    unsetenv("ZENTRILO_DATA_DIR");
  }
}

}  // namespace
}  // namespace zen
