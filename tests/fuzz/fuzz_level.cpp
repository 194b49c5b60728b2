// Level files: any text is parsed or refused with an error, never a crash, a hang or a unit off
// the battlefield.
#include <cmath>
#include <cstdlib>

#include "battle/troop_roster_data.h"
#include "fuzz_common.h"
#include "levels/deployment_settings.h"
#include "levels/level_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  LevelData level;
  if (LevelData::Parse(fuzz::Text(data, size), "fuzz.json", level)) {
    const float half = DeploymentSettings::Get().fieldHalfSize;
    if (level.units.size() + level.spawners.size() > size_t(LevelData::MAX_UNITS)) std::abort();
    for (const LevelUnit& u : level.units) {
      if (!(std::abs(u.x) <= half + 1e-3f) || !(std::abs(u.z + LevelData::ROOT_Z) <= half + 1e-3f))
        std::abort();
      if (u.troop < 0 || u.troop >= int(TroopRosterData::Get().troops.size())) std::abort();
    }
  }
  fuzz::EndRun();
  return 0;
}
