// Fights of each kind that hurts from a distance against each melee kind: the fight decides every
// one, and the kind's own attack took life (it has no other way to hurt).
#include <algorithm>
#include <string>
#include <vector>

#include "battle/player_puppet_behaviour.h"
#include "battle/spear_view.h"
#include "battle/stone_view.h"
#include "melee_fixture.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/random.h"

namespace battle_test {
namespace {

struct RangedDuel {
  const char* self;
  const char* enemy;
};

std::string NameOf(const RangedDuel& d) { return std::string(d.self) + "_" + d.enemy; }

// Two of the kind 22 m from two of the melee kind, as a battle opens: the missiles fly while the
// melee soldiers come on.
class DuelField : public MeleeBattle {
 protected:
  /// Life the kind took from the pair, by the fight's end or, with `toFirstLife`, once it took
  /// any; `raised` counts the victories.
  float Fight(const RangedDuel& d, unsigned seed, bool toFirstLife, int& raised) {
    zen::Random::InitState(seed);  // the same fight whichever tests ran before
    raised = 0;
    BattleController::OnVictory.Add([&] { ++raised; });
    std::vector<PlayerView*> enemies;
    for (int i = 0; i < 2; ++i) Soldier(d.self, true, {-1.5f + 3.f * float(i), 0, -11});
    for (int i = 0; i < 2; ++i) enemies.push_back(Soldier(d.enemy, false, {-1.5f + 3.f * float(i), 0, 11}));
    Run(0.3f);
    StartBattle();
    auto taken = [&] {
      float t = 0;
      for (PlayerView* e : enemies) t += 100 - std::max(e->hp, 0.f);
      return t;
    };
    for (int i = 0; i < 60 * 60 && raised == 0 && !(toFirstLife && taken() > 0); ++i) Frame();
    return taken();
  }
};

class RangedKindsDuel : public DuelField, public ::testing::WithParamInterface<RangedDuel> {};

std::vector<RangedDuel> AllDuels() {
  std::vector<RangedDuel> d;
  for (const char* ranged : {"Archer", "BalloonArcher", "SpearThrower", "StoneThrower", "PoisonThrower",
                             "Sorcerer", "BoarRider", "BombCarrier"})
    for (const char* melee : {"Swordsman", "Clubber", "Boxer", "ShieldBearer", "Pitchforker", "Berserker",
                              "Samurai", "MagicStickBearer"})
      d.push_back({ranged, melee});
  // The mage stops 15 m from its enemy to throw; its first flask leaves with a samurai 4.7 m off
  // coming on at 5.5 m/s, and a lob that rises at 6 m/s flies 1.3 s: the samurai is on the mage
  // in under one, and no flask takes life (in none of seeds 1 to 20).
  std::erase_if(d, [](const RangedDuel& x) { return NameOf(x) == "Sorcerer_Samurai"; });
  // The katana and the magic stick reach 2.2, farther than where the boar stops to strike (2):
  // both sides begin their strike within the same quarter second, and the katana's or the stick's
  // blow lands and kills before the boar's strike event, so the boar's attack takes no life.
  // The berserker leaps behind the boar riders; turning, they and it begin their strikes within
  // the same quarter second and its blow lands first: no life taken at seeds 1 to 20, with the
  // puppets' level of detail on as with it off.
  std::erase_if(d, [](const RangedDuel& x) {
    return std::string(x.self) == "BoarRider" &&
           (std::string(x.enemy) == "Samurai" || std::string(x.enemy) == "MagicStickBearer" ||
            std::string(x.enemy) == "Berserker");
  });
  return d;
}

TEST_P(RangedKindsDuel, IsDecidedByTheKindsOwnAttack) {
  int raised = 0;
  const float taken = Fight(GetParam(), 7, false, raised);
  EXPECT_EQ(raised, 1) << "no side won in 60 s";
  if (!raised)  // where each unit stands, to tell a stall from a fight
    for (auto* list : {&players->selfPlayers, &players->opponentPlayerViews})
      for (auto& r : *list)
        if (r)
          printf(
              "%s hp=%.0f move=%d hit=%d hold=%d root=%.1f %.1f %.1f agent=%d %.1f %.1f body=%.1f %.1f "
              "rec=%d\n",
              r->name().c_str(), r->hp, r->isToMove, r->isHitting, r->weaponHoldingPosition,
              r->targetRoot()->position().x, r->targetRoot()->position().y, r->targetRoot()->position().z,
              r->agent->enabled(), r->agent->transform().position().x, r->agent->transform().position().z,
              r->rb->position().x, r->rb->position().z, r->playerPuppetBehaviour->fullyRecovered);
  EXPECT_GT(taken, 0) << "the kind's own attack took life";
}

INSTANTIATE_TEST_SUITE_P(Kinds, RangedKindsDuel, ::testing::ValuesIn(AllDuels()),
                         [](const auto& info) { return NameOf(info.param); });

// The kinds that shoot hit what they aim at, whatever chance draws: an arrow comes down on the
// chest of where a soldier coming on will be (also one that leaps over the archers, or stops to
// strike at the bow), a mage's lob comes down where its enemy will be. Each of these fights took
// no life, or only at some seeds, while arrows flew to a point up to 2.5 m aside and 3.5 m above
// the feet of where the enemy stood, on a 1 s arc even at the bow, and the mage's lob came down
// 11.5 to 13.3 m on wherever its enemy was.
class KindsThatShoot : public ::testing::TestWithParam<RangedDuel> {};

TEST_P(KindsThatShoot, TakeLifeAtEverySeed) {
  struct OneFight : DuelField {
    void TestBody() override {}
    using DuelField::Fight;
  };
  std::string missed;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    OneFight f;
    int raised = 0;
    if (f.Fight(GetParam(), seed, true, raised) <= 0) missed += " " + std::to_string(seed);
  }
  EXPECT_EQ(missed, "") << "seeds at which the kind's own attack took no life";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KindsThatShoot,
    ::testing::Values(RangedDuel{"Archer", "Swordsman"}, RangedDuel{"Archer", "Clubber"},
                      RangedDuel{"Archer", "ShieldBearer"}, RangedDuel{"Archer", "Pitchforker"},
                      RangedDuel{"Archer", "Berserker"}, RangedDuel{"Archer", "Samurai"},
                      RangedDuel{"Archer", "MagicStickBearer"}, RangedDuel{"BalloonArcher", "Berserker"},
                      RangedDuel{"BalloonArcher", "Samurai"}, RangedDuel{"BalloonArcher", "MagicStickBearer"},
                      RangedDuel{"Sorcerer", "Swordsman"}, RangedDuel{"Sorcerer", "Pitchforker"},
                      RangedDuel{"Sorcerer", "MagicStickBearer"}),
    [](const auto& info) { return NameOf(info.param); });

// Throwers whose missiles reach some 13 m, set farther apart: each side walks within reach of
// the other before it throws, so the fight decides it (standing, they threw short for good).
class ThrowersApart : public MeleeBattle, public ::testing::WithParamInterface<RangedDuel> {};

TEST_P(ThrowersApart, WalkWithinReachAndDecideTheFight) {
  zen::Random::InitState(7);
  int raised = 0;
  BattleController::OnVictory.Add([&] { ++raised; });
  for (int i = 0; i < 2; ++i) {
    Soldier(GetParam().self, true, {-1.5f + 3.f * float(i), 0, -9});
    Soldier(GetParam().enemy, false, {-1.5f + 3.f * float(i), 0, 9});
  }
  Run(0.3f);
  StartBattle();
  for (int i = 0; i < 60 * 60 && raised == 0; ++i) Frame();
  EXPECT_EQ(raised, 1) << "no side won in 60 s";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ThrowersApart,
                         ::testing::Values(RangedDuel{"StoneThrower", "StoneThrower"},
                                           RangedDuel{"PoisonThrower", "PoisonThrower"},
                                           RangedDuel{"StoneThrower", "PoisonThrower"}),
                         [](const auto& info) {
                           return std::string(info.param.self) + "_" + info.param.enemy;
                         });

// A thrower whose missile falls short of an enemy that stands off walks within its reach; one
// whose enemy comes on waits for it where it stands (walking to meet it only shortens the time
// there is to throw).
struct Approach {
  const char* thrower;
  const char* enemy;
  float reach;
  bool walks;
};

class ThrowerApproach : public MeleeBattle, public ::testing::WithParamInterface<Approach> {};

TEST_P(ThrowerApproach, WalksWithinReachOnlyOfAnEnemyThatDoesNotComeOn) {
  zen::Random::InitState(7);
  const Approach& c = GetParam();
  PlayerView* own = Soldier(c.thrower, true, {0, 0, -8});
  PlayerView* enemy = Soldier(c.enemy, false, {0, 0, 8});
  Run(0.3f);
  StartBattle();
  const zen::Vec3 start = own->animatedCharacter().position();
  float walked = 0, closest = 1e9f;
  for (int i = 0; i < 8 * 60 && enemy->hp >= 100 && !own->isDead; ++i) {
    Frame();
    walked = std::max(walked, zen::Distance(own->animatedCharacter().position(), start));
    closest = std::min(
        closest, zen::Distance(own->animatedCharacter().position(), enemy->animatedCharacter().position()));
  }
  EXPECT_LT(enemy->hp, 100) << "the missiles took life within 8 s";
  if (c.walks) {
    EXPECT_GT(walked, 16 - c.reach - 1.5f) << "walked within reach";
  } else {
    EXPECT_LT(walked, 0.5f) << "waited for the enemy coming on";
    EXPECT_LT(closest, c.reach);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ThrowerApproach,
    ::testing::Values(Approach{"SpearThrower", "Archer", SpearView::REACH, true},
                      Approach{"StoneThrower", "Archer", StoneView::REACH, true},
                      Approach{"SpearThrower", "Swordsman", SpearView::REACH, false},
                      Approach{"StoneThrower", "Swordsman", StoneView::REACH, false},
                      Approach{"PoisonThrower", "Swordsman", ThrownMissile::REACH, false}),
    [](const auto& info) { return std::string(info.param.thrower) + "_" + info.param.enemy; });

}  // namespace
}  // namespace battle_test
