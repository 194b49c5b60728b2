// The deployment settings file: parsed or refused, the field always of a size the bake can take.
#include <cstdlib>

#include "fuzz_common.h"
#include "levels/deployment_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  DeploymentSettings s;
  if (DeploymentSettings::Parse(fuzz::Text(data, size), "fuzz.json", s)) {
    if (!(s.fieldHalfSize >= 5 && s.fieldHalfSize <= 100) || s.maxLevel < 1 || s.maxLevel > 1000)
      std::abort();
  }
  fuzz::EndRun();
  return 0;
}
