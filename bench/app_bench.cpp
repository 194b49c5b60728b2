// Start-up: from process start to the first rendered frame, offscreen.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench.h"

ZEN_FIGURE(app_startup) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return;
  std::string dir(buf, size_t(n));
  dir = dir.substr(0, dir.rfind('/'));
  std::string exe = dir + "/../app/zentrilo";
  if (access(exe.c_str(), X_OK) != 0) {
    zen::bench::Report("app.startup.unavailable", 1, "flag");
    return;
  }
  char tmpl[] = "/tmp/zentrilo-bench-XXXXXX";
  const char* data = mkdtemp(tmpl);
  if (!data) return;
  // The process draws one frame and exits, so its lifetime is start-up plus one frame.
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + exe +
                    "' --headless --draw --frames 1 --data-dir '" + data + "' >/dev/null 2>&1";
  std::system(cmd.c_str());  // warm the file cache
  double s = zen::bench::MedianSeconds(5, [&] { std::system(cmd.c_str()); });
  zen::bench::Report("app.startup.ms", s * 1e3, "ms");
  std::system((std::string("rm -rf '") + data + "'").c_str());
}
