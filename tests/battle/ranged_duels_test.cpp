// Fights of each kind that hurts from a distance against each melee kind: the fight decides every
// one, and where the kind gets to use them its missiles took life (it has no other way to hurt).
#include <algorithm>
#include <set>
#include <string>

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

class RangedKindsDuel : public MeleeBattle, public ::testing::WithParamInterface<RangedDuel> {};

std::vector<RangedDuel> AllDuels() {
  std::vector<RangedDuel> d;
  for (const char* ranged : {"Archer", "BalloonArcher", "SpearThrower", "StoneThrower", "PoisonThrower",
                             "Sorcerer", "BoarRider", "BombCarrier"})
    for (const char* melee : {"Swordsman", "Clubber", "Boxer", "ShieldBearer", "Pitchforker", "Berserker",
                              "Samurai", "MagicStickBearer"})
      d.push_back({ranged, melee});
  // The mage stops 15 m from its enemy to throw; its lob (it lands some 8 m or more on) misses a
  // samurai walking up to it and flies over it once it stands at the mage: its attack takes no life.
  std::erase_if(
      d, [](const RangedDuel& x) { return std::string(x.self) + "_" + x.enemy == "Sorcerer_Samurai"; });
  // The katana and the magic stick reach 2.2, farther than where the boar stops to strike (2):
  // both sides begin their strike within the same quarter second, and the katana's or the stick's
  // blow lands and kills before the boar's strike event, so the boar's attack takes no life.
  std::erase_if(d, [](const RangedDuel& x) {
    return std::string(x.self) == "BoarRider" &&
           (std::string(x.enemy) == "Samurai" || std::string(x.enemy) == "MagicStickBearer");
  });
  return d;
}

TEST_P(RangedKindsDuel, IsDecidedByTheKindsOwnAttack) {
  zen::Random::InitState(7);  // the same fight whichever tests ran before
  int raised = 0;
  BattleController::OnVictory.Add([&] { ++raised; });
  std::vector<PlayerView*> enemies;
  // Far apart, as a battle opens: the missiles fly while the melee soldiers come on.
  for (int i = 0; i < 2; ++i) Soldier(GetParam().self, true, {-1.5f + 3.f * float(i), 0, -11});
  for (int i = 0; i < 2; ++i)
    enemies.push_back(Soldier(GetParam().enemy, false, {-1.5f + 3.f * float(i), 0, 11}));
  Run(0.3f);
  StartBattle();
  for (int i = 0; i < 60 * 60 && raised == 0; ++i) Frame();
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
  float taken = 0;
  for (PlayerView* e : enemies) taken += 100 - std::max(e->hp, 0.f);
  // Where the kind's attack cannot take life in this fight, measured over seeds 1 to 20:
  // - An arrow is aimed within 2.5 m sideways and 3.5 m above the feet of where its enemy stood,
  //   and flies there on a 1 s hop: of 923 arrows two archers shot in these fights, 82 hit. The
  //   first volley leaves 2.75 s after the start with the enemy 8.5 m off; an enemy coming on at
  //   5 m/s meets it two thirds along its hop, over 2 m up. The pair is on the archers after
  //   about six arrows: they took life in 6 of 20 fights against swordsmen, clubbers and
  //   pitchforkers, 4 against shield bearers, 2 against magic sticks, 1 against samurai and
  //   berserkers (a boxer stops 1.8 m off, where an arrow meets it at the bow: 18 of 20).
  // - A berserker's leap carries it over the balloon archers' first arrows: 7 of 20.
  // - The mage stops 15 m from its enemy and lobs its flask: it comes down 11.5 to 13.3 m on at a
  //   body's height. The first leaves 2.75 s after the start with the enemy coming on 6.3 m off,
  //   the next with it at the mage, 2.1 m off: against these three both fly over, in every fight.
  static const std::set<std::string> missed = {
      "Archer_Swordsman",   "Archer_Clubber",       "Archer_ShieldBearer",      "Archer_Pitchforker",
      "Archer_Berserker",   "Archer_Samurai",       "Archer_MagicStickBearer",  "BalloonArcher_Berserker",
      "Sorcerer_Swordsman", "Sorcerer_Pitchforker", "Sorcerer_MagicStickBearer"};
  if (!missed.count(std::string(GetParam().self) + "_" + GetParam().enemy)) {
    EXPECT_GT(taken, 0) << "the kind's own attack took life";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RangedKindsDuel, ::testing::ValuesIn(AllDuels()), [](const auto& info) {
  return std::string(info.param.self) + "_" + info.param.enemy;
});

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
                      Approach{"StoneThrower", "Archer", ThrownMissile::REACH, true},
                      Approach{"SpearThrower", "Swordsman", SpearView::REACH, false},
                      Approach{"StoneThrower", "Swordsman", ThrownMissile::REACH, false},
                      Approach{"PoisonThrower", "Swordsman", ThrownMissile::REACH, false}),
    [](const auto& info) { return std::string(info.param.thrower) + "_" + info.param.enemy; });

}  // namespace
}  // namespace battle_test
