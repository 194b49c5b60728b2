// The troop roster file: parsed or refused, never a crash.
#include <cstdlib>

#include "battle/troop_roster_data.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  TroopRosterData r;
  if (TroopRosterData::Parse(fuzz::Text(data, size), "fuzz.json", r)) {
    // Parse has to refuse an empty roster as well as one that is too long.
    if (r.troops.empty() || r.troops.size() > TroopRosterData::MAX_TROOPS) std::abort();
    // A NaN scale fails both comparisons, so the negated range catches it too.
    for (const TroopDef& t : r.troops)
      if (t.maxInk < 1 || t.maxInk > 1000 || !(t.scale >= 0.5f && t.scale <= 2)) std::abort();
  }
  fuzz::EndRun();
  return 0;
}
