// Soldiers from the templates on a baked field: at the battle start they pick their targets, run
// to them with their agents and halt within reach; emptying a side ends the battle once.
#include "battle/player_approach_view.h"
#include "battle/player_weapon_view.h"
#include "battle/soldier_builder.h"
#include "battle_fixture.h"
#include "melee_fixture.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/puppet/puppet.h"
#include "platform/scene/resources.h"
#include "scene/battle_scene.h"

namespace battle_test {
namespace {

class BattleRun : public MeleeBattle {
 protected:
  PlayerView* Soldier(bool self, zen::Vec3 at, const char* troop = "Swordsman") {
    return MeleeBattle::Soldier(troop, self, at);
  }

  static float Gap(PlayerView& a, PlayerView& b) {
    zen::Vec3 d = a.targetRoot()->position() - b.targetRoot()->position();
    d.y = 0;
    return d.Length();
  }
};

TEST_F(BattleRun, TemplatesCarryTheUnitCoreWiredToTheirParts) {
  PlayerView* v = Soldier(true, {});
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->rb && v->anim && v->agent && v->puppet && v->holder1 && v->holder2 && v->holder1Animator);
  EXPECT_NE(v->GetComponent<PlayerWeaponView>(), nullptr) << "a swordsman approaches with its sword";
  Frame();
  EXPECT_FLOAT_EQ(v->puppet->pinWeight(), 1);
  StartBattle();
  EXPECT_FLOAT_EQ(v->puppet->pinWeight(), v->normalPinWeight);
}

TEST_F(BattleRun, ArmiesRunAtEachOtherAndHaltWithinReach) {
  std::vector<PlayerView*> own, enemy;
  for (int i = 0; i < 3; ++i) {
    // Unarmed walkers: the plain approach, with nobody knocked over on the way.
    own.push_back(Walker(true, {-4.f + 4 * i, 0, -6}));
    enemy.push_back(Walker(false, {-4.f + 4 * i, 0, 8}));
  }
  Run(0.5f);
  const float startGap = Gap(*own[0], *enemy[0]);
  StartBattle();
  Run(8);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(own[i]->engagedWith);
    // The player's units searched first: each took the free enemy straight across its lane.
    EXPECT_EQ(own[i]->engagedWith.get(), enemy[i]);
    ASSERT_TRUE(enemy[i]->engagedWith);
    EXPECT_LT(Gap(*enemy[i], *enemy[i]->engagedWith), 3.6f);
    const float gap = Gap(*own[i], *enemy[i]);
    EXPECT_LT(gap, 3.6f);
    EXPECT_LT(gap, startGap);
    EXPECT_FALSE(own[i]->agent->enabled()) << "halted units stop their agents";
    EXPECT_FALSE(own[i]->isDead);
  }
  // Halted: another second moves nobody.
  zen::Vec3 before = own[1]->rb->position();
  Run(1);
  EXPECT_LT(zen::Distance(before, own[1]->rb->position()), 0.05f);
}

TEST_F(BattleRun, EmptyingTheEnemySideWinsOnceAndTheSurvivorsStand) {
  int raised = 0;
  BattleController::OnVictory.Add([&] { ++raised; });
  PlayerView* own = Soldier(true, {0, 0, -4});
  std::vector<PlayerView*> enemy = {Soldier(false, {-2, 0, 8}), Soldier(false, {2, 0, 8})};
  StartBattle();
  Run(1);
  for (PlayerView* e : enemy) e->triggerDead = true;
  Frame();
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(battle->selfVictory);
  EXPECT_TRUE(players->opponentPlayerViews.empty());
  EXPECT_EQ(own->puppet->mode(), zen::Puppet::Mode::Kinematic);
  EXPECT_FALSE(own->agent->enabled());
  EXPECT_FALSE(own->anim->GetBool(own->WalkHash));
  const int pose = own->anim->GetInteger("Victory");
  EXPECT_GE(pose, 1);
  EXPECT_LE(pose, 3);
  for (PlayerView* e : enemy) EXPECT_EQ(e->puppet->state(), zen::Puppet::State::Dead);
  Run(1);
  EXPECT_EQ(raised, 1);
}

}  // namespace
}  // namespace battle_test
