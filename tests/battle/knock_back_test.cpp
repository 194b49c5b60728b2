// How far a blow throws a body: in a seeded fight of every melee kind against swordsmen, the
// hips of a struck soldier rise no more than about 4 m above the ground and land no more than
// about 8 m from where the blow found them, so the fight stays one crowd on the screen.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/player_berserker_view.h"
#include "battle/player_puppet_behaviour.h"
#include "melee_fixture.h"
#include "platform/puppet/puppet.h"
#include "platform/scene/random.h"

namespace battle_test {
namespace {

struct Throw {
  float highest = 0, furthest = 0;
};

class KnockBack : public MeleeBattle, public ::testing::WithParamInterface<const char*> {};

TEST_P(KnockBack, ThrowsABodyAFewMetres) {
  zen::Random::InitState(11);
  std::vector<PlayerView*> units;
  for (int i = 0; i < 3; ++i) units.push_back(Soldier(GetParam(), true, {-3.f + 3.f * float(i), 0, -8}));
  for (int i = 0; i < 3; ++i) units.push_back(Soldier("Swordsman", false, {-3.f + 3.f * float(i), 0, 8}));
  for (PlayerView* u : units) ASSERT_NE(u, nullptr);
  Run(0.3f);
  StartBattle();

  // A throw runs from the frame a blow knocks the body over until it stands again (or 3 s).
  struct Track {
    bool lying = false;
    float time = 0;
    zen::Vec3 from;
    float lyingTime = 0;
  };
  std::vector<Track> tracks(units.size());
  Throw worst;
  int blows = 0;
  int afterTheEnd = 60 * 3;  // the last blows' bodies still fly when the battle is decided
  for (int f = 0; f < 60 * 25 && afterTheEnd > 0; ++f) {
    Frame();
    if (GlobalData::isGameOver) --afterTheEnd;
    for (size_t i = 0; i < units.size(); ++i) {
      PlayerView& u = *units[i];
      PlayerPuppetBehaviour* b = u.playerPuppetBehaviour.get();
      if (!b || !u.puppet) continue;
      // A berserker's leap is its own motion, not a throw.
      if (auto* leap = u.GetComponent<PlayerBerserkerView>(); leap && leap->isJumping) {
        tracks[i].lying = false;
        continue;
      }
      zen::Vec3 hips = u.puppet->muscles()[0].transform->position();
      Track& t = tracks[i];
      // Every blow sets the lying time back to 0.
      if (b->hasFallen && (!t.lying || b->getUpDt < t.lyingTime)) {
        ++blows;
        t = {true, 0, hips, 0};
      }
      t.lyingTime = b->getUpDt;
      if (!t.lying) continue;
      t.time += kFrame;
      worst.highest = std::max(worst.highest, hips.y);
      zen::Vec3 d = hips - t.from;
      d.y = 0;
      worst.furthest = std::max(worst.furthest, d.Length());
      if (t.time > 3 || b->fullyRecovered) t.lying = false;
    }
  }
  std::printf("%s: %d blows, highest hips %.1f m, furthest %.1f m\n", GetParam(), blows, worst.highest,
              worst.furthest);
  EXPECT_GT(blows, 0) << "the fight had blows";
  EXPECT_LE(worst.highest, 4.f);
  EXPECT_LE(worst.furthest, 8.f);
}

INSTANTIATE_TEST_SUITE_P(Melee, KnockBack,
                         ::testing::Values("Swordsman", "Clubber", "Boxer", "ShieldBearer", "Pitchforker",
                                           "Berserker", "Samurai", "MagicStickBearer"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace battle_test
