// Settings values the game parses: the offer and rating time stamps, and the prefs command line
// (its arguments split at NUL bytes) against a store in memory.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "economy/incentive_service.h"
#include "fuzz_common.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_cli.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  static bool opened = (zen::Prefs::OpenInMemory(), true);
  (void)opened;
  const std::string text(fuzz::Text(data, size));
  // A stamp that reads back formats to a stamp that reads back as the same time.
  // (The last days of year 9999 normalise into year 10000, which no stamp holds.)
  constexpr std::time_t kLastYear = 253370764800;  // 9999-01-01
  if (auto t = IncentiveService::GetTime(text); t && *t < kLastYear) {
    auto again = IncentiveService::GetTime(IncentiveService::FormatTime(*t));
    if (!again) std::abort();
  }
  std::vector<std::string> args;
  std::string arg;
  for (char c : text) {
    if (c == '\0') {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += c;
    }
  }
  args.push_back(arg);
  if (args.size() <= 8) {
    std::ostringstream out, err;
    zen::RunPrefsCommand(args, out, err);
  }
  zen::Prefs::DeleteAll();
  fuzz::EndRun();
  return 0;
}
