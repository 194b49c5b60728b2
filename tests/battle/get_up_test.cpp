// Getting up in a crowd: a soldier knocked over lies two seconds while others step in around the
// spot where he lies; then he stands up among them and fights on. The soldiers standing around
// follow their animations and give way to nothing, so a rising body that caught a limb on one used
// to stay down in a crouch, held at full pin, for the rest of the battle.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "battle/player_puppet_behaviour.h"
#include "levels/game_layers.h"
#include "melee_fixture.h"
#include "platform/physics/physics.h"
#include "platform/puppet/humanoid_rig.h"
#include "platform/puppet/puppet.h"

namespace battle_test {
namespace {

class GetUp : public MeleeBattle, public ::testing::WithParamInterface<const char*> {
 protected:
  GetUp() { ConfigureGameLayers(); }
  ~GetUp() override { zen::Physics::ResetLayerCollisions(); }
};

TEST_P(GetUp, ASoldierStandsUpAmongThoseWhoSteppedInWhileHeLay) {
  // Standing hips are 0.95 m up; kneeling or squatting they are below 0.7 m. The get-up passes
  // below it for about 0.4 s.
  constexpr float kKneelingHips = 0.7f, kLongestLow = 1.5f;
  constexpr int kFalls = 8;  // one per direction of the push
  std::vector<PlayerView*> fallen;
  for (int d = 0; d < kFalls; ++d)
    fallen.push_back(Soldier(GetParam(), true, {-10.5f + 7.f * float(d % 4), 0, -4.f + 8.f * float(d / 4)}));
  for (PlayerView* u : fallen) ASSERT_NE(u, nullptr);
  Run(0.3f);
  for (int d = 0; d < kFalls; ++d) {
    const float a = 6.2831853f * float(d) / float(kFalls);
    fallen[size_t(d)]->Fall(zen::Vec3{std::sin(a), 0.3f, std::cos(a)}.Normalized(), 800);
  }
  Run(1.2f);
  // Three soldiers step in around each body, 0.45 m from its hips: inside the room it stands up in.
  for (int d = 0; d < kFalls; ++d) {
    zen::Vec3 at = fallen[size_t(d)]->puppet->muscles()[0].transform->position();
    at.y = 0;
    for (int k = 0; k < 3; ++k) {
      const float a = 6.2831853f * (float(k) / 3.f + 0.1f * float(d));
      ASSERT_NE(Soldier(GetParam(), true, at + zen::Vec3{std::sin(a), 0, std::cos(a)} * 0.45f), nullptr);
    }
  }
  std::vector<float> low(kFalls), longest(kFalls);
  for (int f = 0; f < 60 * 6; ++f) {
    Frame();
    for (int d = 0; d < kFalls; ++d) {
      const PlayerView& u = *fallen[size_t(d)];
      const float hips = u.puppet->muscles()[0].transform->position().y;
      low[size_t(d)] =
          !u.playerPuppetBehaviour->hasFallen && hips < kKneelingHips ? low[size_t(d)] + kFrame : 0;
      longest[size_t(d)] = std::max(longest[size_t(d)], low[size_t(d)]);
    }
  }
  for (int d = 0; d < kFalls; ++d) {
    SCOPED_TRACE("pushed towards " + std::to_string(360 * d / kFalls) + " degrees");
    const PlayerView& u = *fallen[size_t(d)];
    EXPECT_LE(longest[size_t(d)], kLongestLow) << "the hips stayed low after the lying time";
    EXPECT_TRUE(u.playerPuppetBehaviour->fullyRecovered) << "he fights again";
    EXPECT_GT(u.puppet->muscles()[0].transform->position().y, 0.85f) << "he stands";
  }
}

TEST_P(GetUp, HeRisesOverHisFeetWithHisKneesBentAndNoSlowerThanAPlainStand) {
  // Held at full pin towards the standing pose alone, a lying body swung up about its heels as a
  // plank: knees straight and the feet a leg's length out in front of the hips until it stood.
  constexpr int kFalls = 8;          // one per direction of the push
  constexpr float kRecovery = 1.5f;  // seconds from the end of the lying time to fighting again
  std::vector<PlayerView*> fallen;
  for (int d = 0; d < kFalls; ++d)
    fallen.push_back(Soldier(GetParam(), true, {-10.5f + 7.f * float(d % 4), 0, -4.f + 8.f * float(d / 4)}));
  for (PlayerView* u : fallen) ASSERT_NE(u, nullptr);
  Run(0.3f);
  const float standing = fallen[0]->puppet->muscles()[0].transform->position().y;
  for (int d = 0; d < kFalls; ++d) {
    const float a = 6.2831853f * float(d) / float(kFalls);
    fallen[size_t(d)]->Fall(zen::Vec3{std::sin(a), 0.3f, std::cos(a)}.Normalized(), 800);
  }
  struct Rise {
    float since = -1, recovered = -1, knee = 0, feetOut = 0;
  };
  std::vector<Rise> rise(kFalls);
  for (int f = 0; f < 60 * 5; ++f) {
    Frame();
    for (int d = 0; d < kFalls; ++d) {
      const PlayerView& u = *fallen[size_t(d)];
      Rise& r = rise[size_t(d)];
      const PlayerPuppetBehaviour& b = *u.playerPuppetBehaviour;
      if (r.since < 0 && b.hasGotUp) r.since = 0;
      if (r.since < 0 || r.recovered >= 0) continue;
      r.since += kFrame;
      if (b.fullyRecovered) r.recovered = r.since;
      const auto& m = u.puppet->muscles();
      const zen::Vec3 hips = m[0].transform->position();
      for (int thigh : {zen::HumanoidRig::LeftThigh, zen::HumanoidRig::RightThigh}) {
        const zen::Vec3 knee = m[size_t(thigh + 1)].transform->position();
        const zen::Vec3 ankle = m[size_t(thigh + 2)].transform->position();
        r.knee = std::max(r.knee, zen::Angle(knee - m[size_t(thigh)].transform->position(), ankle - knee));
        zen::Vec3 out = ankle - hips;
        out.y = 0;
        // While the hips come up from a crouch to standing the body's weight is on its feet.
        if (hips.y > 0.7f * standing && hips.y < 0.9f * standing)
          r.feetOut = std::max(r.feetOut, out.Length());
      }
    }
  }
  for (int d = 0; d < kFalls; ++d) {
    SCOPED_TRACE("pushed towards " + std::to_string(360 * d / kFalls) + " degrees");
    const Rise& r = rise[size_t(d)];
    ASSERT_GE(r.since, 0) << "he got up";
    EXPECT_GT(r.knee, 60) << "he drew his feet in, knees bent";
    EXPECT_LT(r.feetOut, 0.5f * standing) << "his feet were under him as he rose";
    EXPECT_GE(r.recovered, 0) << "he fights again";
    EXPECT_LT(r.recovered, kRecovery) << "the get-up took no longer than a plain stand";
    EXPECT_GT(fallen[size_t(d)]->puppet->muscles()[0].transform->position().y, 0.9f * standing);
  }
}

INSTANTIATE_TEST_SUITE_P(Melee, GetUp, ::testing::Values("Swordsman", "Boxer", "ShieldBearer"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace battle_test
