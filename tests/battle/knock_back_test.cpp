// How far a blow throws a body. In seeded fights of every kind against swordsmen, the hips of a
// struck soldier stay low over the crowd and land a few metres from where the blow found them, so
// the fight stays one crowd on the screen. Two blows landing together throw a body as one.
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

/// A kind, and the furthest and highest its fight against swordsmen may throw a body (either side).
struct KindLimits {
  const char* kind;
  float furthest, highest;
};

// A few seeds, among them two at which a shield blow threw a body 10 m and 4.4 m high.
constexpr unsigned kSeeds[] = {11, 21, 26};

/// A field of its own for each seed's fight.
struct Field : MeleeBattle {
  void TestBody() override {}

  /// Three soldiers of `kind` against three swordsmen, fought out at `seed`.
  Throw Fight(const char* kind, unsigned seed, int& blows) {
    zen::Random::InitState(seed);
    std::vector<PlayerView*> units;
    for (int i = 0; i < 3; ++i) units.push_back(Soldier(kind, true, {-3.f + 3.f * float(i), 0, -8}));
    for (int i = 0; i < 3; ++i) units.push_back(Soldier("Swordsman", false, {-3.f + 3.f * float(i), 0, 8}));
    for (PlayerView* u : units)
      if (!u) return {};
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
    return worst;
  }
};

class KnockBack : public ::testing::TestWithParam<KindLimits> {};

TEST_P(KnockBack, ThrowsABodyAFewMetres) {
  const KindLimits& k = GetParam();
  for (unsigned seed : kSeeds) {
    int blows = 0;
    Throw worst;
    {
      Field f;
      worst = f.Fight(k.kind, seed, blows);
    }
    std::printf("%s seed %u: %d blows, highest hips %.1f m, furthest %.1f m\n", k.kind, seed, blows,
                worst.highest, worst.furthest);
    EXPECT_GT(blows, 0) << k.kind << " seed " << seed << ": the fight had blows";
    EXPECT_LE(worst.highest, k.highest) << k.kind << " seed " << seed;
    EXPECT_LE(worst.furthest, k.furthest) << k.kind << " seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Melee, KnockBack,
                         ::testing::Values(KindLimits{"Swordsman", 5, 3.5f}, KindLimits{"Clubber", 5, 3.5f},
                                           KindLimits{"Boxer", 5, 3.5f}, KindLimits{"ShieldBearer", 5, 3.5f},
                                           KindLimits{"Pitchforker", 5, 3.5f},
                                           KindLimits{"Berserker", 5, 3.5f}, KindLimits{"Samurai", 5, 3.5f},
                                           KindLimits{"MagicStickBearer", 5, 3.5f}),
                         [](const auto& info) { return std::string(info.param.kind); });

// The missiles and charges. A bomb carrier's own corpse goes up with its bomb and the blasts of
// its neighbours: an explosion may throw higher.
INSTANTIATE_TEST_SUITE_P(Ranged, KnockBack,
                         ::testing::Values(KindLimits{"Archer", 5.5f, 3}, KindLimits{"SpearThrower", 5.5f, 3},
                                           KindLimits{"StoneThrower", 5.5f, 3},
                                           KindLimits{"PoisonThrower", 5.5f, 3},
                                           KindLimits{"BoarRider", 5.5f, 3}, KindLimits{"BombCarrier", 6, 5}),
                         [](const auto& info) { return std::string(info.param.kind); });

// One soldier standing alone, struck by blows of the weapons' forces and heights.
class OneBlow : public MeleeBattle {
 public:
  void TestBody() override {}

  struct Flight {
    float furthest = 0, highest = 0;
  };

  /// `blows` pushes of `force` along (0, y, -1), all in the first frame.
  Flight Throw(float force, float y, int blows = 1) {
    zen::Random::InitState(7);
    PlayerView* v = Soldier("Swordsman", true, {0, 0, 0});
    Soldier("Swordsman", false, {0, 0, 30});
    if (!v) return {};
    v->hp = 100000;
    Run(0.5f);
    const auto& muscles = v->puppet->muscles();
    const zen::Vec3 from = muscles[0].transform->position();
    for (int i = 0; i < blows; ++i) v->Fall(zen::Vec3{0, y, -1}, force);
    Flight t;
    for (int i = 0; i < 60 * 3; ++i) {
      Frame();
      const zen::Vec3 hips = muscles[0].transform->position();
      zen::Vec3 d = hips - from;
      d.y = 0;
      t.furthest = std::max(t.furthest, d.Length());
      t.highest = std::max(t.highest, hips.y);
    }
    return t;
  }
};

// The forces and height ranges of the weapons' tables at the top of their ranges: a sword's
// blow, a shield's or a boar's, a bomb's blast. Each throws a body a few metres, not a step and
// not across the field or high over the crowd.
TEST(KnockBackOneBlow, ThrowsAFewMetres) {
  struct Case {
    const char* what;
    float force, y;
    float nearest, furthest, highest;
  };
  static const Case kCases[] = {
      {"sword", 500, 0.5f, 2, 4, 1.6f},
      {"shield", 700, 1, 3, 5.5f, 3},
      {"bomb", 900, 1, 3, 6.5f, 3.5f},
  };
  for (const Case& c : kCases) {
    OneBlow f;
    const OneBlow::Flight t = f.Throw(c.force, c.y);
    std::printf("%s: furthest %.1f m, highest hips %.1f m\n", c.what, t.furthest, t.highest);
    EXPECT_GE(t.furthest, c.nearest) << c.what;
    EXPECT_LE(t.furthest, c.furthest) << c.what;
    EXPECT_LE(t.highest, c.highest) << c.what;
  }
}

// Two bomb blasts in one frame on a soldier standing unhurt (its ragdoll still out of the world)
// throw it as one blast does: the second adds only what the first did not give.
TEST(KnockBackOneBlow, TwoBlowsInOneFrameThrowAsOne) {
  OneBlow::Flight once, twice;
  {
    OneBlow f;
    once = f.Throw(900, 0.5f, 1);
  }
  {
    OneBlow f;
    twice = f.Throw(900, 0.5f, 2);
  }
  EXPECT_NEAR(twice.furthest, once.furthest, 0.15f * once.furthest);
  EXPECT_NEAR(twice.highest, once.highest, 0.15f * once.highest);
}

}  // namespace
}  // namespace battle_test
