// The boar rider's charge and strike and the bomb carrier's blast on the real templates, the two
// unit lists they act on whichever side they fight for, and the debug tools.
#include <string>
#include <vector>

#include "battle/debug_level.h"
#include "battle/player_boar_rider_view.h"
#include "battle/player_bomb_carrier_view.h"
#include "melee_fixture.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/scene/log.h"

namespace battle_test {
namespace {

class ChargeBattle : public MeleeBattle {};

// The distances from the rider are 2, about 3.2, about 3.6 and 4.6, so only the last enemy is out
// of reach. The first keeps its 100 life points and dies, which takes it off the opponent list
// during the strike; the two after it must be hit all the same.
TEST_F(ChargeBattle, TheBoarStrikesEveryOpponentWithinFourUnitsAlsoWhenTheFirstDies) {
  PlayerView* rider = Soldier("BoarRider", true, {0, 0, 0});
  PlayerView* first = Soldier("Swordsman", false, {0, 0, 2});
  PlayerView* second = Soldier("Swordsman", false, {2.5f, 0, 2});
  PlayerView* third = Soldier("Swordsman", false, {-2, 0, 3});
  PlayerView* far = Soldier("Swordsman", false, {0, 0, 4.6f});
  // Enough life to survive the strike, so that the damage can be read off exactly.
  for (PlayerView* e : {second, third}) e->hp = 500;
  Run(0.3f);
  rider->GetComponent<PlayerBoarRiderView>()->boarRiderView->HitNow();
  EXPECT_TRUE(first->isDead) << "killed by the strike";
  EXPECT_FLOAT_EQ(second->hp, 500 - BoarRiderView::DAMAGE) << "struck after the first died";
  EXPECT_FLOAT_EQ(third->hp, 500 - BoarRiderView::DAMAGE);
  EXPECT_FLOAT_EQ(far->hp, 100) << "beyond 4 units";
  EXPECT_FALSE(second->isToMove) << "thrown over";
}

// Rider and dummy start 14 apart. The test watches the speed frame by frame during the approach
// and stops at the first loss of life, so exactly one strike is measured.
TEST_F(ChargeBattle, TheRiderRunsThenChargesInTheLastStretchAndTheBoarStrikes) {
  PlayerView* rider = Soldier("BoarRider", true, {0, 0, -6});
  PlayerView* dummy = Soldier("Swordsman", false, {0, 0, 8});
  dummy->hp = 1000;
  auto* boar = rider->GetComponent<PlayerBoarRiderView>();
  Run(0.3f);
  StartBattle();
  dummy->isToAttack = false;
  // The first two need a single matching frame, while slowAfar is spoiled by a single wrong one.
  // It would also stay true if the boar never ran, which is why ran is checked as well.
  bool ran = false, charged = false, slowAfar = true;
  for (int i = 0; i < 60 * 8 && dummy->hp == 1000; ++i) {
    Frame();
    const float d = zen::Distance(rider->targetRoot()->position(), dummy->targetRoot()->position());
    // The margins here and below leave out frames close to the two distances, where the speed may
    // just be changing.
    if (d > boar->minDistanceToAttack + 0.3f && boar->boarAnim->GetBool("Run")) {
      ran = true;
      slowAfar = slowAfar && rider->movementSpeed == PlayerBoarRiderView::RUN_SPEED;
    }
    if (d < boar->minDistanceToAttack - 0.2f && d > boar->minDistanceToHit + 0.2f)
      charged = charged || rider->movementSpeed == boar->attackForce;
  }
  EXPECT_TRUE(ran) << "the boar runs at its enemy";
  EXPECT_TRUE(slowAfar) << "at the run's speed while far";
  EXPECT_TRUE(charged) << "at the charge's speed within " << boar->minDistanceToAttack;
  EXPECT_FLOAT_EQ(dummy->hp, 1000 - BoarRiderView::DAMAGE) << "and the boar's strike lands";
  EXPECT_TRUE(zen::Log::Contains("hiti to "));
}

// A strike leaves the rider's agent off; a next enemy that stands out of the strike's reach but inside
// the charge's distance must be run at, not stood before for the rest of the battle.
TEST_F(ChargeBattle, ARiderChargesANextEnemyStandingJustOutOfReach) {
  // Targets are chosen along x, so the rider at x 0 takes the enemy at x 0 before the one at x 15.
  PlayerView* rider = Soldier("BoarRider", true, {0, 0, -6});
  PlayerView* first = Soldier("Swordsman", false, {0, 0, 8});
  PlayerView* next = Soldier("Swordsman", false, {15, 0, 15});  // further off than the first
  // Exactly one strike's worth of life, so the first hit kills and the rider has to look for its
  // next enemy.
  first->hp = BoarRiderView::DAMAGE;
  next->hp = 1000;
  auto* boar = rider->GetComponent<PlayerBoarRiderView>();
  Run(0.3f);
  StartBattle();
  for (PlayerView* e : {first, next}) e->isToAttack = false;
  // With its agent off, the next enemy is not walked away from the place the test gives it.
  if (zen::NavMeshAgent* a = next->agent.get()) a->SetEnabled(false);
  for (int i = 0; i < 60 * 8 && !first->isDead; ++i) Frame();
  ASSERT_TRUE(first->isDead) << "the first strike";
  // The precondition of this test: without a disabled agent, the rest would not show that the
  // rider gets moving again.
  ASSERT_FALSE(rider->agent->enabled()) << "the strike left the rider's agent off";
  // The next enemy stands beside the rider, beyond the strike's reach, inside the charge's distance.
  const zen::Vec3 r = rider->targetRoot()->position();
  // Halfway between the two distances: too far for a strike, near enough for a charge.
  const float between = 0.5f * (boar->minDistanceToHit + boar->minDistanceToAttack);
  // Distances are measured between target roots, which need not coincide with the object's own
  // position. The object is therefore shifted by the gap between where its target root is and
  // where it should be. For example, a target root at x 1 that is wanted at x 4 moves the object
  // by 3.
  next->transform().SetPosition(next->transform().position() +
                                (r + zen::Vec3{between, 0, 0} - next->targetRoot()->position()));
  for (int i = 0; i < 60 * 6 && next->hp == 1000; ++i) Frame();
  EXPECT_LT(next->hp, 1000) << "the rider charged the next enemy and the boar struck";
}

// The damage of 1000 far exceeds a soldier's life, so the rider dies at once. Its boar must then
// have no parent, and the first holder must be switched off.
TEST_F(ChargeBattle, ADeadRiderLeavesItsBoarBehind) {
  PlayerView* rider = Soldier("BoarRider", true, {0, 0, 0});
  Run(0.3f);
  auto* boar = rider->GetComponent<PlayerBoarRiderView>();
  rider->ReduceLife(1000);
  EXPECT_EQ(boar->boar->transform().parent(), nullptr);
  EXPECT_FALSE(boar->holderList.front()->activeSelf());
}

// Which side the bomb carrier fights for; the expected damage is the same for both values.
struct BombCase {
  bool carrierIsPlayers;
};

class BombBattle : public MeleeBattle, public ::testing::WithParamInterface<BombCase> {};

// Damage follows the list, not the carrier's side: an opposing carrier hurts its own comrades too.
// The two near enemies stand about 2.1 and 2.5 from the bomb and drop from 100 to 5, while the one
// at 8 is untouched. The player's unit at 2 is thrown over but keeps its life.
TEST_P(BombBattle, TheBlastHurtsTheOpponentListAndThrowsThePlayersUnitsUnhurt) {
  const bool self = GetParam().carrierIsPlayers;
  PlayerView* carrier = Soldier("BombCarrier", self, {0, 0, 0});
  // The opponent list: two in range, one of the same kind outside it.
  PlayerView* near1 = Soldier("Swordsman", false, {1.5f, 0, 1.5f});
  PlayerView* near2 = Soldier("Swordsman", false, {-1.5f, 0, 2});
  PlayerView* outside = Soldier("Swordsman", false, {0, 0, 8});
  // The player's list: one by the bomb.
  PlayerView* ownNear = Soldier("Swordsman", true, {0, 0, -2});
  Run(0.3f);
  auto* bombs = carrier->GetComponent<PlayerBombCarrierView>();
  bombs->BlustBomb();
  EXPECT_TRUE(carrier->isDead) << "the bomb kills its carrier";
  EXPECT_FLOAT_EQ(near1->hp, 5);
  EXPECT_FLOAT_EQ(near2->hp, 5) << "95 once each";
  EXPECT_FLOAT_EQ(outside->hp, 100);
  EXPECT_FLOAT_EQ(ownNear->hp, 100) << "the player's units are not hurt";
  EXPECT_FALSE(ownNear->isToMove) << "but thrown";
  EXPECT_FALSE(near1->isToMove);
  EXPECT_TRUE(outside->isToMove);
  auto* blast = bombs->carrierBomb->GetComponent<BombCarrierView>();
  EXPECT_TRUE(blast->bombBlastParticle->isPlaying()) << "a visible blast";
  EXPECT_FALSE(bombs->carrierBombParticle->isPlaying()) << "the fuse is out";
  EXPECT_TRUE(zen::Log::Contains("htis player name "));
  // The enemy has 5 left, so a second blast would show at once as a further loss.
  const float before = near1->hp;
  bombs->BlustBomb();
  EXPECT_FLOAT_EQ(near1->hp, before) << "a bomb goes off once";
}

// Runs the test once per side and names each run after the side the carrier is on.
INSTANTIATE_TEST_SUITE_P(Sides, BombBattle, ::testing::Values(BombCase{true}, BombCase{false}),
                         [](const auto& info) {
                           return info.param.carrierIsPlayers ? "Players" : "Opponents";
                         });

// The only enemy is 12 away and the own unit about 1.4, so neither the carrier's death nor the
// throw may depend on an enemy being hit.
TEST_F(ChargeBattle, ABombWithNoEnemyInRangeStillKillsItsCarrierAndThrowsTheOwnUnits) {
  PlayerView* carrier = Soldier("BombCarrier", true, {0, 0, 0});
  PlayerView* own = Soldier("Swordsman", true, {1, 0, 1});
  PlayerView* enemy = Soldier("Swordsman", false, {0, 0, 12});
  Run(0.3f);
  carrier->GetComponent<PlayerBombCarrierView>()->BlustBomb();
  EXPECT_TRUE(carrier->isDead);
  EXPECT_FALSE(own->isToMove);
  EXPECT_FLOAT_EQ(own->hp, 100);
  EXPECT_FLOAT_EQ(enemy->hp, 100);
}

// Nobody calls the blast here: the carrier has to cross the gap of 11 and set it off itself within
// six seconds of frames.
TEST_F(ChargeBattle, ACarrierWalksToItsEnemyAndBlowsUpWithinReach) {
  PlayerView* carrier = Soldier("BombCarrier", true, {0, 0, -5});
  PlayerView* enemy = Soldier("Swordsman", false, {0, 0, 6});
  Run(0.3f);
  StartBattle();
  enemy->isToAttack = false;
  for (int i = 0; i < 60 * 6 && !carrier->isDead; ++i) Frame();
  ASSERT_TRUE(carrier->isDead) << "it reached its enemy and set the bomb off";
  // 100 less one blast of 95, which also shows that the enemy was in range when the bomb went off.
  EXPECT_FLOAT_EQ(enemy->hp, 5);
}

}  // namespace
}  // namespace battle_test

// ---- Debug tools ---------------------------------------------------------------------------------

namespace battle_test {
namespace {

// Both fields index the same order, shared by the flags and the opponents.
struct PriorityCase {
  std::vector<int> set;  // flags set, by index
  int shown;             // the opponent shown, -1 none
};

class DebugLevelOrder : public BattleFixture, public ::testing::WithParamInterface<PriorityCase> {};

// In each case with flags the lowest flagged index wins, however the flags are listed: 11, 0 and 7
// show opponent 0. With no flag set, every opponent must end up inactive.
TEST_P(DebugLevelOrder, ShowsOnlyTheFirstFlaggedOpponentInItsOrder) {
  zen::GameObject* go = zen::GameObject::Create("DebugLevel");
  // Kept inactive while the opponents and flags are filled in, so that activating it below makes
  // the choice with everything in place.
  go->SetActive(false);
  auto* level = go->AddComponent<DebugLevel>();
  for (int i = 0; i < DebugLevel::COUNT; ++i)
    level->opponents[size_t(i)] = zen::GameObject::Create("Opponent");
  // The level hands out pointers to its flags, so writing through them sets its own fields.
  for (int i : GetParam().set) *level->flags()[size_t(i)] = true;
  go->SetActive(true);
  for (int i = 0; i < DebugLevel::COUNT; ++i)
    EXPECT_EQ(level->opponents[size_t(i)]->activeSelf(), i == GetParam().shown) << i;
}

INSTANTIATE_TEST_SUITE_P(Flags, DebugLevelOrder,
                         ::testing::Values(PriorityCase{{}, -1},
                                           PriorityCase{{2, 5}, 2},  // stoner before archer
                                           PriorityCase{{12}, 12}, PriorityCase{{11, 0, 7}, 0},
                                           PriorityCase{{9, 10}, 9}));

// The body given here is the unit's own and not part of its ragdoll, so the push has to cope
// without finding a muscle. The trigger is used up by one frame, and the unit must still end up
// pushed over.
TEST_F(ChargeBattle, PlayerDebugPushesItsUnitOverAndLetsAPartWithoutAMuscleBeJustPushed) {
  PlayerView* v = Soldier("Clubber", false, {0, 0, 0});
  Run(0.3f);
  zen::GameObject* go = zen::GameObject::Create("PlayerDebug");
  auto* debug = go->AddComponent<PlayerDebug>();
  debug->playerView = v;
  debug->force = 250;
  debug->rb2 = v->rb.get();  // the unit's body: no muscle of the ragdoll
  debug->trigger = true;
  Frame();
  EXPECT_FALSE(debug->trigger) << "pushes once";
  EXPECT_FALSE(v->isToMove) << "pushed over";
}

}  // namespace
}  // namespace battle_test
