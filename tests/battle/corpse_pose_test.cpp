// How a corpse comes to rest: a soldier killed where he stands, at any moment of his walk, ends
// lying on the ground, not balanced on his helmet with his legs in the air.
#include <algorithm>
#include <string>
#include <vector>

#include "melee_fixture.h"
#include "platform/puppet/puppet.h"
#include "platform/scene/random.h"

namespace battle_test {
namespace {

class CorpsePose : public MeleeBattle, public ::testing::WithParamInterface<const char*> {};

TEST_P(CorpsePose, ASoldierKilledInPlaceEndsLyingWithHisFeetDown) {
  zen::Random::InitState(5);
  constexpr int kUnits = 12;
  std::vector<PlayerView*> units;
  for (int i = 0; i < kUnits; ++i)
    units.push_back(Soldier(GetParam(), false, {-11.f + 2.f * float(i), 0, 8}));
  units.push_back(Soldier("Swordsman", true, {0, 0, -14}));
  for (PlayerView* u : units) ASSERT_NE(u, nullptr);
  Run(0.3f);
  StartBattle();
  Run(0.5f);
  // Each dies at another moment of the walk's stride.
  for (int i = 0; i < kUnits; ++i) {
    Run(0.05f * float(i % 4));
    units[size_t(i)]->Dead();
  }
  Run(4.0f);
  for (int i = 0; i < kUnits; ++i) {
    SCOPED_TRACE("unit " + std::to_string(i));
    const auto& muscles = units[size_t(i)]->puppet->muscles();
    const float hips = muscles[0].transform->position().y;
    float feet = -1;
    for (const auto& m : muscles)
      if (m.group == zen::MuscleGroup::Foot) feet = std::max(feet, m.transform->position().y);
    EXPECT_LT(hips, 0.4f) << "the corpse lies";
    EXPECT_LT(feet, hips + 0.25f) << "a foot rests " << feet << " m up, the hips " << hips << " m";
  }
}

INSTANTIATE_TEST_SUITE_P(Melee, CorpsePose,
                         ::testing::Values("Swordsman", "Boxer", "ShieldBearer", "Clubber"));

}  // namespace
}  // namespace battle_test
