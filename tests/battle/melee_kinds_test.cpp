// The melee kinds on the real templates: the berserker's single leap, weapons between hand and
// holder on a fall, a recovery and at victory, the turning blades, the magic stick's burst, and
// fights between the kinds decided by their weapons.
#include <algorithm>
#include <functional>
#include <string>

#include "battle/player_anim_event.h"
#include "battle/player_berserker_view.h"
#include "battle/player_magic_stick_view.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/player_samurai_view.h"
#include "battle/player_shield_view.h"
#include "battle/stick_shooter_view.h"
#include "core/layers.h"
#include "melee_fixture.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/configurable_joint.h"
#include "platform/puppet/puppet.h"
#include "platform/render/particle_system.h"
#include "platform/scene/log.h"

namespace battle_test {
namespace {

float HorizontalGap(zen::Vec3 a, zen::Vec3 b) {
  a.y = b.y = 0;
  return zen::Distance(a, b);
}

// ---- The berserker's leap ------------------------------------------------------------------

TEST_F(MeleeBattle, BerserkerLeapsOnceAndLandsFiveShortOfWhereItsEnemyStood) {
  PlayerView* own = Soldier("Berserker", true, {0, 0, -3});
  PlayerView* enemy = Soldier("Swordsman", false, {0, 0, 5});
  auto* berserker = own->GetComponent<PlayerBerserkerView>();
  ASSERT_NE(berserker, nullptr);
  Run(0.3f);
  const float pin = own->puppet->pinWeight();
  StartBattle();
  enemy->isToAttack = false;  // a dummy
  const float normalPin = own->puppet->pinWeight();
  EXPECT_NE(normalPin, pin);
  int frames = 0;
  while (!berserker->isJumping && frames++ < 60) Frame();
  ASSERT_TRUE(berserker->isJumping) << "an enemy 8 away is within leaping range";
  EXPECT_TRUE(berserker->alreadyJumped);
  EXPECT_TRUE(zen::Log::Contains("Jumping!"));
  EXPECT_FLOAT_EQ(own->puppet->pinWeight(), 0);
  EXPECT_FLOAT_EQ(own->puppet->mappingWeight(), 1);
  EXPECT_EQ(berserker->targetConfigurableJoint->connectedBody(), own->puppet->muscles()[0].rigidbody.get());
  EXPECT_EQ(berserker->rightFootJoint->connectedBody(), own->puppet->muscles()[6].rigidbody.get());
  EXPECT_EQ(berserker->leftFootJoint->connectedBody(), own->puppet->muscles()[3].rigidbody.get());
  EXPECT_TRUE(berserker->targetConfigurableJoint->enabled());

  // Where the enemy stood counts, not where it goes during the leap.
  const zen::Vec3 landing = enemy->animatedCharacter().position() - zen::Vec3{0, 0, 5};
  Frame();
  enemy->animatedCharacter().SetPosition(enemy->animatedCharacter().position() + zen::Vec3{3, 0, 0});
  float peak = 0;
  for (frames = 0; berserker->isJumping && frames < 180; ++frames) {
    peak = std::max(peak, own->animatedCharacter().position().y);
    Frame();
  }
  ASSERT_FALSE(berserker->isJumping) << "the leap of 8 units takes 1.6 s";
  EXPECT_NEAR(float(frames) / 60, 1.6f, 0.1f);
  EXPECT_GT(peak, 1.5f) << "a leap, not a slide";
  EXPECT_LT(HorizontalGap(own->animatedCharacter().position(), landing), 0.25f);
  EXPECT_LT(HorizontalGap(own->agent->transform().position(), landing), 0.3f)
      << "the agent walks on from the landing";
  EXPECT_FLOAT_EQ(own->puppet->pinWeight(), normalPin);
  EXPECT_EQ(berserker->targetConfigurableJoint->connectedBody(), nullptr);
  EXPECT_FALSE(berserker->rightFootJoint->enabled());

  // Close to its enemy again (the enemy walks back 8 away): no second leap.
  enemy->animatedCharacter().SetPosition(own->animatedCharacter().position() + zen::Vec3{0, 0, 8});
  Run(0.5f);
  EXPECT_FALSE(berserker->isJumping);
  berserker->SetEnabled(false);
  berserker->SetEnabled(true);
  EXPECT_FALSE(berserker->alreadyJumped) << "enabling makes it ready to leap again";
}

TEST_F(MeleeBattle, ABerserkerThatDiesInTheAirStaysLanded) {
  PlayerView* own = Soldier("Berserker", true, {0, 0, -3});
  Soldier("Swordsman", false, {0, 0, 5})->isToAttack = false;
  auto* berserker = own->GetComponent<PlayerBerserkerView>();
  Run(0.3f);
  StartBattle();
  for (int i = 0; i < 60 && !berserker->isJumping; ++i) Frame();
  ASSERT_TRUE(berserker->isJumping);
  own->ReduceLife(1000);
  Run(2);
  EXPECT_TRUE(berserker->isJumping) << "a dead berserker is not made ready to walk";
  EXPECT_EQ(berserker->targetConfigurableJoint->connectedBody(), nullptr) << "its ragdoll is let go";
}

TEST_F(MeleeBattle, TwoBerserkersLeapingAtEachOtherBothLandOnTheGround) {
  PlayerView* own = Soldier("Berserker", true, {0, 0, -4});
  PlayerView* enemy = Soldier("Berserker", false, {0, 0, 4});
  auto* a = own->GetComponent<PlayerBerserkerView>();
  auto* b = enemy->GetComponent<PlayerBerserkerView>();
  Run(0.3f);
  StartBattle();
  // The own one leaps first; the enemy's leap starts while the own one is high in the air.
  enemy->isToAttack = false;
  for (int i = 0; i < 60 && !a->isJumping; ++i) Frame();
  ASSERT_TRUE(a->isJumping);
  for (int i = 0; i < 120 && own->animatedCharacter().position().y < 2; ++i) Frame();
  ASSERT_GT(own->animatedCharacter().position().y, 2) << "the leap goes up";
  enemy->isToAttack = true;
  for (int i = 0; i < 60 && !b->isJumping; ++i) Frame();
  ASSERT_TRUE(b->isJumping);
  // A leap is over once it landed or its leaper died; after a victory the winner's leap keeps its
  // flag, and its tween (2 s at most) still brings it down.
  auto inTheAir = [&] {
    return !GlobalData::isGameOver && ((a->isJumping && !own->isDead) || (b->isJumping && !enemy->isDead));
  };
  for (int i = 0; i < 300 && inTheAir(); ++i) Frame();
  ASSERT_FALSE(inTheAir());
  Run(2.5f);
  for (PlayerView* v : {own, enemy})
    if (!v->isDead) EXPECT_LT(v->animatedCharacter().position().y, 0.5f) << (v->self ? "own" : "enemy");
}

// ---- Weapons between hand and holder -------------------------------------------------------

struct CarryCase {
  const char* troop;
  // The weapon's transform, its hand mount and its holder mount (or the holder) on a unit.
  std::function<zen::Transform*(PlayerView&)> weapon, hand, holder;
  bool toHandAtVictory;
};

std::vector<CarryCase> CarryCases() {
  auto samurai = [](PlayerView& v) { return v.GetComponent<PlayerSamuraiView>(); };
  auto berserker = [](PlayerView& v) { return v.GetComponent<PlayerBerserkerView>(); };
  auto shield = [](PlayerView& v) { return v.GetComponent<PlayerShieldView>(); };
  auto stick = [](PlayerView& v) { return v.GetComponent<PlayerMagicStickView>(); };
  return {
      {"Samurai", [=](PlayerView& v) { return samurai(v)->katana.get(); },
       [=](PlayerView& v) { return samurai(v)->rightHandKatanaTransform.get(); },
       [=](PlayerView& v) { return samurai(v)->holderKatanaTransform.get(); }, true},
      {"Berserker", [=](PlayerView& v) { return berserker(v)->leftBerserker.get(); },
       [=](PlayerView& v) { return berserker(v)->leftHandBerserkerTransform.get(); },
       [=](PlayerView& v) { return berserker(v)->leftHolderBerserkerTransform.get(); }, true},
      {"ShieldBearer", [=](PlayerView& v) { return shield(v)->shield.get(); },
       [=](PlayerView& v) { return shield(v)->rightHand.get(); },
       [](PlayerView& v) { return v.holder1.get(); }, false},
      {"MagicStickBearer", [=](PlayerView& v) { return stick(v)->stick.get(); },
       [=](PlayerView& v) { return stick(v)->rightHand.get(); },
       [](PlayerView& v) { return v.holder1.get(); }, false},
  };
}

TEST_F(MeleeBattle, WeaponsGoIntoTheHandOnAFallAndBackOntoTheHolderOnRecovery) {
  for (const CarryCase& c : CarryCases()) {
    SCOPED_TRACE(c.troop);
    PlayerView* v = Soldier(c.troop, true, {0, 0, 0});
    Frame();
    zen::Transform* weapon = c.weapon(*v);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->parent(), c.holder(*v)) << "carried on the holder at rest";
    v->gameObject().SendMessage("OnFall");
    EXPECT_EQ(weapon->parent(), c.hand(*v));
    v->gameObject().SendMessage("OnFullRecovery");
    EXPECT_EQ(weapon->parent(), c.holder(*v));
  }
}

TEST_F(MeleeBattle, AtVictoryKatanaAndAxesGoIntoTheHandsAndStayThere) {
  std::vector<std::pair<const CarryCase*, PlayerView*>> units;
  const std::vector<CarryCase> cases = CarryCases();
  float x = -4;
  for (const CarryCase& c : cases) units.emplace_back(&c, Soldier(c.troop, true, {x += 2, 0, 0}));
  Soldier("Swordsman", false, {0, 0, 12});
  Run(0.3f);
  StartBattle();
  Frame();
  players->opponentPlayerViews.front()->ReduceLife(1000);  // the last enemy dies: victory
  ASSERT_TRUE(GlobalData::isGameOver);
  for (auto& [c, v] : units) {
    SCOPED_TRACE(c->troop);
    zen::Transform* weapon = c->weapon(*v);
    EXPECT_EQ(weapon->parent(), c->toHandAtVictory ? c->hand(*v) : c->holder(*v));
    if (c->toHandAtVictory) EXPECT_EQ(weapon->localPosition(), zen::Vec3{}) << "seated on its mount";
    v->gameObject().SendMessage("OnFullRecovery");  // a recovery finishing after the end
    if (c->toHandAtVictory)
      EXPECT_EQ(weapon->parent(), c->hand(*v)) << "holder moves are ignored after the game";
  }
  auto* berserker = units[1].second->GetComponent<PlayerBerserkerView>();
  EXPECT_EQ(berserker->rightBerserker->parent(), berserker->rightHandBerserkerTransform.get());
}

TEST_F(MeleeBattle, TheSwingTurnsTheKatanaAndTheAxesAndTurnsThemBack) {
  PlayerView* samurai = Soldier("Samurai", true, {-2, 0, 0});
  PlayerView* berserker = Soldier("Berserker", true, {2, 0, 0});
  Frame();
  zen::Transform* katana = samurai->GetComponent<PlayerSamuraiView>()->katana.get();
  zen::Transform* axe = berserker->GetComponent<PlayerBerserkerView>()->rightBerserker.get();
  // The swing's window opening turns the blades.
  samurai->playerAnimEvent->SetToHitting();
  berserker->playerAnimEvent->SetToHitting();
  Run(0.3f);
  EXPECT_LT(zen::Angle(katana->localRotation(), zen::Quat::Euler(0, 0, -90)), 1.f);
  EXPECT_LT(zen::Angle(axe->localRotation(), zen::Quat::Euler(0, -90, 0)), 1.f);
  Run(0.8f);
  EXPECT_LT(zen::Angle(katana->localRotation(), zen::Quat::Euler(0, 0, -90)), 1.f) << "held for a second";
  Run(0.5f);
  EXPECT_LT(zen::Angle(katana->localRotation(), zen::Quat{}), 1.f);
  EXPECT_LT(zen::Angle(axe->localRotation(), zen::Quat{}), 1.f);
}

// ---- The magic stick -----------------------------------------------------------------------

TEST_F(MeleeBattle, TheMagicStickBurstGoesOffAtTheBearerForHalfASecondInItsSidesColour) {
  PlayerView* own = Soldier("MagicStickBearer", true, {0, 0, 0});
  PlayerView* foe = Soldier("MagicStickBearer", false, {5, 0, 0});
  Frame();
  auto* stick = own->GetComponent<PlayerMagicStickView>();
  EXPECT_EQ(stick->ps.get(), stick->blue.get());
  EXPECT_EQ(foe->GetComponent<PlayerMagicStickView>()->ps.get(),
            foe->GetComponent<PlayerMagicStickView>()->red.get());
  EXPECT_FALSE(stick->red->gameObject().activeSelf());
  EXPECT_TRUE(stick->blue->gameObject().activeSelf());
  ASSERT_FALSE(stick->collider->activeSelf());
  EXPECT_NE(stick->collider->GetComponent<StickShooterView>(), nullptr);

  own->animatedCharacter().SetPosition({1, 0, 2});
  own->animatedCharacter().SetRotation(zen::Quat::Euler(0, 30, 0));
  own->playerAnimEvent->MagicStick();
  EXPECT_EQ(stick->effect->position(), own->targetRoot()->position());
  EXPECT_LT(zen::Angle(stick->effect->rotation(), own->targetRoot()->rotation()), 0.1f);
  EXPECT_TRUE(stick->collider->activeSelf());
  EXPECT_TRUE(stick->blue->isPlaying());
  Run(0.4f);
  EXPECT_TRUE(stick->collider->activeSelf());
  Run(0.2f);
  EXPECT_FALSE(stick->collider->activeSelf());
}

TEST_F(MeleeBattle, TheBurstKnocksOverEveryEnemyItTouches) {
  PlayerView* own = Soldier("MagicStickBearer", true, {0, 0, 0});
  PlayerView* a = Soldier("Swordsman", false, {-0.6f, 0, 1.6f});
  PlayerView* b = Soldier("Swordsman", false, {0.6f, 0, 1.6f});
  PlayerView* far = Soldier("Swordsman", false, {0, 0, 6});
  Run(0.3f);
  own->playerAnimEvent->MagicStick();
  Run(0.4f);
  EXPECT_TRUE(a->isDead);
  EXPECT_TRUE(b->isDead) << "the burst hurts every enemy body it touches";
  EXPECT_FALSE(far->isDead);
  EXPECT_FALSE(own->isDead);
}

// ---- The boxer's jab ------------------------------------------------------------------------

// A swordsman stops to swing farther off than a boxer, so the boxer, walking on, always swings
// a moment later: its jab must still land before the blade comes down, on either side.
class BoxerMeetsSwordsman : public MeleeBattle, public ::testing::WithParamInterface<bool> {};

TEST_P(BoxerMeetsSwordsman, AndLandsItsJabFirst) {
  const bool boxerIsOwn = GetParam();
  PlayerView* boxer = Soldier("Boxer", boxerIsOwn, {0, 0, boxerIsOwn ? -3.f : 3.f});
  PlayerView* sword = Soldier("Swordsman", !boxerIsOwn, {0.1f, 0, boxerIsOwn ? 3.f : -3.f});
  Run(0.3f);
  StartBattle();
  for (int i = 0; i < 60 * 3 && boxer->hp == 100 && sword->hp == 100; ++i) Frame();
  EXPECT_LT(sword->hp, 100) << "the jab did not land first";
  EXPECT_FLOAT_EQ(boxer->hp, 100);
}

INSTANTIATE_TEST_SUITE_P(Sides, BoxerMeetsSwordsman, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OwnBoxer" : "EnemyBoxer"; });

// The glove's hit ends the swing, which then blends back to rest while its clip plays on: the
// boxer must be ready again with its window shut, not stand with it open for another second.
class BoxerJabsAStillEnemy : public MeleeBattle, public ::testing::WithParamInterface<float> {};

TEST_P(BoxerJabsAStillEnemy, AndIsReadyAgainWithItsWindowShut) {
  PlayerView* boxer = Soldier("Boxer", true, {0, 0, 0});
  PlayerView* dummy = Soldier("Swordsman", false, {0, 0, GetParam()});
  Run(0.3f);
  StartBattle();
  dummy->isToAttack = false;
  for (int i = 0; i < 60 * 2 && dummy->hp == 100; ++i) Frame();
  ASSERT_LT(dummy->hp, 100) << "the jab did not land";
  bool reopened = false;
  for (int i = 0; i < 60; ++i) {
    Frame();
    reopened = reopened || boxer->isHitting;
  }
  EXPECT_FALSE(reopened) << "the window opened again after the hit";
  EXPECT_TRUE(boxer->weaponHoldingPosition) << "not ready a second after the hit";
}

// From close by the glove lands soonest.
INSTANTIATE_TEST_SUITE_P(Gaps, BoxerJabsAStillEnemy, ::testing::Values(1.0f, 1.5f), [](const auto& info) {
  return "Gap" + std::to_string(int(info.param * 10 + 0.5f)) + "dm";
});

// ---- Size ----------------------------------------------------------------------------------

// An enemy's spear thrown from a few metres flies about head high: a clubber drawn a little taller
// than a swordsman was struck by every such throw that passes over the swordsman, and lost to
// spear throwers most of the time a swordsman beat them. Two lanes far apart, a still target each.
class CloseSpear : public MeleeBattle, public ::testing::WithParamInterface<float> {};

TEST_P(CloseSpear, StrikesAClubberAsItStrikesASwordsman) {
  const float gap = GetParam();
  PlayerView* club = Soldier("Clubber", true, {-10, 0, 0});
  PlayerView* sword = Soldier("Swordsman", true, {10, 0, 0});
  Soldier("SpearThrower", false, {-10, 0, gap});
  Soldier("SpearThrower", false, {10, 0, gap});
  Run(0.3f);
  StartBattle();
  for (int i = 0; i < 60 * 4; ++i) {
    club->isToAttack = sword->isToAttack = false;  // still targets
    Frame();
  }
  EXPECT_EQ(club->hp < 100, sword->hp < 100) << "clubber hp " << club->hp << ", swordsman hp " << sword->hp;
}

INSTANTIATE_TEST_SUITE_P(Gaps, CloseSpear, ::testing::Values(2.0f, 2.5f, 3.0f), [](const auto& info) {
  return "Gap" + std::to_string(int(info.param * 10 + 0.5f)) + "dm";
});

// ---- Fights between the kinds --------------------------------------------------------------

struct Duel {
  const char* self;
  const char* enemy;
};

class KindsDuel : public MeleeBattle, public ::testing::WithParamInterface<Duel> {};

TEST_P(KindsDuel, IsDecidedByTheWeapons) {
  int raised = 0;
  BattleController::OnVictory.Add([&] { ++raised; });
  for (int i = 0; i < 2; ++i) Soldier(GetParam().self, true, {-1.5f + 3.f * float(i), 0, -5});
  for (int i = 0; i < 2; ++i) Soldier(GetParam().enemy, false, {-1.5f + 3.f * float(i), 0, 5});
  Run(0.3f);
  StartBattle();
  for (int i = 0; i < 60 * 60 && raised == 0; ++i) Frame();
  EXPECT_EQ(raised, 1) << "no side won in 60 s";
  EXPECT_TRUE(GlobalData::isGameOver);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindsDuel,
                         ::testing::Values(Duel{"Samurai", "ShieldBearer"}, Duel{"Berserker", "Boxer"},
                                           Duel{"MagicStickBearer", "Pitchforker"},
                                           Duel{"Clubber", "Samurai"}),
                         [](const auto& info) {
                           return std::string(info.param.self) + "_" + info.param.enemy;
                         });

}  // namespace
}  // namespace battle_test

// ---- Knocked over and killed: where the weapon goes ----------------------------------------

namespace battle_test {
namespace {

zen::Vec3 Hips(PlayerView& v) { return v.puppet->muscles()[0].transform->position(); }

TEST_F(MeleeBattle, AKnockedOverSoldierKeepsItsWeaponAndStopsWalking) {
  PlayerView* v = Soldier("Swordsman", true, {0, 0, 0});
  Soldier("Swordsman", false, {0, 0, 12})->isToAttack = false;
  Run(0.3f);
  StartBattle();
  Run(0.5f);
  ASSERT_TRUE(v->anim->GetBool(v->WalkHash));
  v->Fall({0, 0.3f, -1}, 500);
  EXPECT_FALSE(v->anim->GetBool(v->WalkHash));
  EXPECT_FALSE(v->agent->enabled()) << "the agent waits until the unit stands again";
  float worst = 0;
  for (int i = 0; i < 90; ++i) {  // the flight and the lie
    Frame();
    worst = std::max(worst, zen::Distance(v->holder2->position(), Hips(*v)));
  }
  EXPECT_LT(worst, 1.6f) << "the loose weapon hangs from the hand";
  EXPECT_GT(v->holder2->position().y, -0.2f) << "not through the ground";
  for (int i = 0; i < 60 * 6 && !v->playerPuppetBehaviour->fullyRecovered; ++i) Frame();
  EXPECT_TRUE(v->playerPuppetBehaviour->fullyRecovered);
  EXPECT_LT(zen::Distance(v->holder1->localPosition(), v->holder1InitialPosition), 0.01f);
}

TEST_F(MeleeBattle, ADeadSoldiersWeaponDropsWithItsBody) {
  PlayerView* v = Soldier("Samurai", false, {0, 0, 0});
  Run(0.3f);
  v->Fall({0, 0.5f, 1}, 300);
  v->ReduceLife(1000);
  Run(3);
  zen::Transform* katana = v->GetComponent<PlayerSamuraiView>()->katana.get();
  EXPECT_LT(zen::Distance(v->holder2->position(), Hips(*v)), 1.6f);
  EXPECT_GT(v->holder2->position().y, -0.2f);
  EXPECT_LT(zen::Distance(katana->position(), Hips(*v)), 1.6f) << "the katana is in the dead hand";
  // The living walk through corpses; blows still reach them.
  for (const zen::Muscle& m : v->puppet->muscles())
    EXPECT_EQ(m.collider->gameObject().layer(), Layers::CORPSE);
}

TEST_F(MeleeBattle, AFightingBodyWokenByATouchHoldsFirmUntilItFollowsAgain) {
  PlayerView* v = Soldier("Swordsman", true, {0, 0, 0});
  Soldier("Swordsman", false, {0, 0, 30})->isToAttack = false;
  Run(0.3f);
  StartBattle();
  for (int i = 0; i < 120 && !v->puppet->isFollowing(); ++i) Frame();
  ASSERT_TRUE(v->puppet->isFollowing());
  EXPECT_FLOAT_EQ(v->puppet->pinWeight(), v->normalPinWeight);
  v->puppet->WakeUp();  // a touch: no blow, so no fall
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(v->puppet->pinWeight(), 1);
  float lowest = 10;
  for (int i = 0; i < 120 && !v->puppet->isFollowing(); ++i) {
    Frame();
    lowest = std::min(lowest, Hips(*v).y);
  }
  EXPECT_TRUE(v->puppet->isFollowing()) << "it settles back into its animation";
  EXPECT_GT(lowest, 0.75f) << "held up while simulated";
  EXPECT_FLOAT_EQ(v->puppet->pinWeight(), v->normalPinWeight);
  EXPECT_TRUE(v->playerPuppetBehaviour->fullyRecovered);
}

TEST_F(MeleeBattle, ABodyThatToppledWithoutABlowGetsUpAgain) {
  PlayerView* v = Soldier("Clubber", true, {0, 0, 0});
  Soldier("Swordsman", false, {0, 0, 12})->isToAttack = false;
  Run(0.3f);
  StartBattle();
  Frame();
  v->playerPuppetBehaviour->onLoseBalance.Trigger(*v->puppet);
  EXPECT_TRUE(v->playerPuppetBehaviour->hasFallen);
  EXPECT_FALSE(v->isToMove);
  for (int i = 0; i < 60 * 6 && !v->isToMove; ++i) Frame();
  EXPECT_TRUE(v->isToMove) << "it stood up and walks on";
}

TEST_F(MeleeBattle, AnArcherKnockedOverWalksOnAfterItStandsAgain) {
  PlayerView* v = Walker(true, {0, 0, -8});
  PlayerView* dummy = Soldier("Swordsman", false, {0, 0, 14});
  Run(0.3f);
  StartBattle();
  dummy->isToAttack = false;  // stands still far off
  Run(1);
  v->Fall({0, 0.3f, -1}, 300);
  EXPECT_FALSE(v->isToMove);
  for (int i = 0; i < 60 * 8 && !v->playerPuppetBehaviour->fullyRecovered; ++i) Frame();
  ASSERT_TRUE(v->playerPuppetBehaviour->fullyRecovered);
  Frame();
  EXPECT_TRUE(v->isToMove) << "it stood up";
  const float z = v->targetRoot()->position().z;
  Run(1.5f);
  EXPECT_GT(v->targetRoot()->position().z, z + 2) << "it walks towards its enemy again";
}

// A walking soldier's body, animated character and ragdoll stay together. The ragdoll's hips
// trail the walking animation by a physics step; taken for a drift, that lag once drew the
// character back a little every step, so the body walked on ahead of its ragdoll by a metre a
// second, and a unit came to its enemy metres behind its own body, walking in place. A ragdoll
// really held back (by the crowd) draws the whole unit back, and the agent waits with it.
TEST_F(MeleeBattle, AWalkingSoldiersBodyCharacterAndRagdollStayTogether) {
  PlayerView* v = Walker(true, {0, 0, -14});
  PlayerView* dummy = Soldier("Swordsman", false, {0, 0, 16});
  Run(0.3f);
  StartBattle();
  dummy->isToAttack = false;  // stands still far off
  auto flat = [](zen::Vec3 a, zen::Vec3 b) { return zen::Vec3{a.x - b.x, 0, a.z - b.z}.Length(); };
  const zen::Transform& hips = *v->puppet->muscles()[0].transform;
  const zen::Transform& body = v->rb->transform();
  float characterOff = 0, ragdollOff = 0;
  for (int i = 0; i < 60 * 4; ++i) {
    Frame();
    characterOff = std::max(characterOff, flat(v->targetRoot()->position(), body.position()));
    ragdollOff = std::max(ragdollOff, flat(hips.position(), v->targetRoot()->position()));
  }
  EXPECT_GT(body.position().z, 0) << "it walked";
  EXPECT_LT(characterOff, 0.3f) << "the body walked on ahead of its animated character";
  EXPECT_LT(ragdollOff, 0.5f) << "the ragdoll fell behind its animated character";

  // Held back by 3 m: the body and the character go back to the ragdoll, and the agent, which
  // walks on at its own pace, is kept by the body.
  const zen::Vec3 before = body.position();
  v->FollowRagdoll({0, 0, -3});
  Frame();
  Frame();  // a physics step
  EXPECT_LT(body.position().z, before.z - 2.5f) << "the body was not drawn back";
  EXPECT_LT(flat(v->targetRoot()->position(), body.position()), 0.3f);
  float agentOff = 0;
  for (int i = 0; i < 30; ++i) {
    Frame();
    agentOff = std::max(agentOff, flat(v->agent->transform().position(), v->rb->position()));
  }
  EXPECT_LT(agentOff, PlayerView::AGENT_LEASH + 0.2f) << "the agent ran away from the body";
}

}  // namespace
}  // namespace battle_test
