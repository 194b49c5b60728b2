// Figure: the mean cost of one durable settings write, which lands on the frame that makes it.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench.h"
#include "platform/prefs/prefs.h"

namespace zen {

void PrefsWriteFigure() {
  constexpr int kWarmup = 20;
  constexpr int kWrites = 400;
  // A handful of keys rewritten over and over, as a game does with its settings.
  constexpr int kKeys = 8;

  std::string dir = (std::filesystem::temp_directory_path() / "zen_prefs_bench_XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return;
  Prefs::Open(dir);
  for (int i = 0; i < kWarmup; ++i) Prefs::SetInt("bench." + std::to_string(i % kKeys), i);

  const std::string keys[kKeys] = {"bench.0", "bench.1", "bench.2", "bench.3",
                                   "bench.4", "bench.5", "bench.6", "bench.7"};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kWrites; ++i) Prefs::SetInt(keys[i % kKeys], i);
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;

  Prefs::Close();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  bench::Report("prefs.write.ms", elapsed.count() / kWrites, "ms");
}

}  // namespace zen

ZEN_FIGURE(prefs_write) { zen::PrefsWriteFigure(); }
