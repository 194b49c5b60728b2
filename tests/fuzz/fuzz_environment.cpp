// Environment files: parsed or refused, every number within its range.
#include <cmath>
#include <cstdlib>

#include "fuzz_common.h"
#include "levels/environment_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  EnvironmentData env;
  if (EnvironmentData::Parse(fuzz::Text(data, size), "fuzz.json", env)) {
    if (env.scenery.size() > EnvironmentData::MAX_SCENERY) std::abort();
    // Each range test is negated as a whole because comparisons with NaN are false: a NaN x or
    // scale aborts too, where a plain "greater than" would miss it.
    for (const SceneryItem& s : env.scenery)
      if (!(std::abs(s.x) <= EnvironmentData::SCENERY_REACH) || !(s.scale > 0)) std::abort();
  }
  fuzz::EndRun();
  return 0;
}
