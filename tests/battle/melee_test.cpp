// The melee soldiers: the weapons' hit rules (one hit per swing, re-arm times, the glove and the
// stick), the approach loops' timing of swings, the swing animation's events, and armed soldiers
// from the templates deciding a fight with their weapons.
#include <functional>
#include <string>

#include "battle/axe_view.h"
#include "battle/boxing_view.h"
#include "battle/hit_collider.h"
#include "battle/katana_view.h"
#include "battle/melee_equipment.h"
#include "battle/player_anim_event.h"
#include "battle/player_berserker_view.h"
#include "battle/player_boxing_view.h"
#include "battle/player_pitchfork_view.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/player_weapon_view.h"
#include "battle/shield_view.h"
#include "battle/soldier_animations.h"
#include "battle/soldier_builder.h"
#include "battle/stick_shooter_view.h"
#include "battle/weapon_view.h"
#include "battle_fixture.h"
#include "core/layers.h"
#include "melee_fixture.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/puppet/puppet.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "scene/battle_scene.h"

namespace battle_test {
namespace {

// ---- Weapon rules --------------------------------------------------------------------------

struct WeaponCase {
  const char* name;
  // Adds the weapon's component to a given object and returns it through the base type, so the one
  // parameterised fixture can drive every kind.
  std::function<WeaponTrigger*(zen::GameObject&)> add;
  // Whether a strike counts only while the owner's isHitting is set. The stick is the one case
  // without it.
  bool needsWindow;
  bool guarded;  // a second hit waits for the re-arm
  // Seconds after a hit until a guarded weapon may hit again.
  float rearm;
  int damage;
};

// The lambda captures nothing: the weapon's type is fixed by T alone, which must derive from
// WeaponTrigger for the returned pointer to convert.
template <class T>
WeaponCase Case(const char* name, bool needsWindow, bool guarded, float rearm, int damage) {
  return {name,        [](zen::GameObject& go) -> WeaponTrigger* { return go.AddComponent<T>(); },
          needsWindow, guarded,
          rearm,       damage};
}

// Sets up two units of opposite sides and hangs the weapon under test on the own one. Strikes are
// made by calling Strike directly, so these tests cover the weapon's rules without needing
// colliders to meet.
class WeaponRulesTest : public BattleFixture, public ::testing::WithParamInterface<WeaponCase> {
 protected:
  void SetUp() override {
    zen::Log::SetEcho(false);
    owner = Unit(true, {0, 0, 0});
    struck = Unit(false, {0, 0, 2});
    // Enough life to outlast every hit of a test. The stick lands four hits of 101 in the first
    // one, which would kill a unit of the usual 100 life at once and turn the later strikes into
    // blows on a corpse.
    struck->hp = 10000;
    // Created as a child of the owner because the weapon looks for its unit among the objects
    // above it.
    zen::GameObject* w = zen::GameObject::Create("Weapon", &owner->transform());
    weapon = GetParam().add(*w);
    Frame();
  }
  void TearDown() override { zen::Log::SetEcho(true); }
  // Opens the window by hand, as the swing's animation would, and strikes. hittingDt gets a value
  // other than zero so that the test can see the hit reset it.
  bool Swing() {
    owner->isHitting = true;
    owner->hittingDt = 0.5f;
    return Hit();
  }
  // Checks on each strike that the result agrees with the life lost: true without damage fails,
  // and so does damage reported as false. A strike on a dead unit breaks that link, so the corpse
  // test calls Strike itself.
  bool Hit() {
    const float before = struck->hp;
    const bool hit = weapon->Strike(*struck, "Spine");
    EXPECT_EQ(hit, struck->hp < before);
    return hit;
  }

  PlayerView* owner = nullptr;
  PlayerView* struck = nullptr;
  WeaponTrigger* weapon = nullptr;
};

TEST_P(WeaponRulesTest, OneHitPerSwingThenReArmedAfterItsWait) {
  const WeaponCase& c = GetParam();
  EXPECT_EQ(weapon->playerView.get(), owner) << "the weapon finds its unit above it";
  ASSERT_TRUE(Swing());
  EXPECT_FLOAT_EQ(struck->hp, 10000.f - float(c.damage));
  EXPECT_FALSE(owner->isHitting) << "the hit closes the owner's window";
  EXPECT_FLOAT_EQ(owner->hittingDt, 0);
  EXPECT_FALSE(struck->isToMove) << "the struck unit is knocked over";
  // The first hit has shut the window and nothing reopened it. A sword must therefore miss here,
  // while the stick, which needs no window and has no guard, hits again.
  EXPECT_EQ(Hit(), !c.needsWindow) << "with the window closed";
  // A later swing inside the re-arm wait.
  Run(c.rearm * 0.5f);
  EXPECT_EQ(Swing(), !c.guarded);
  // The refused swing halfway must not restart the wait. For the sword, with a wait of 2 s, this
  // swing comes 2.1 s after the hit but only 1.1 s after the refusal, so a restarted wait would
  // fail here.
  Run(c.rearm * 0.5f + 0.1f);
  EXPECT_TRUE(Swing()) << "re-armed after " << c.rearm << " s";
}

// Two targets that must not lose life, with opposite effects on the swing: one's own side leaves
// the window open for an enemy still to come, a corpse uses the swing up.
TEST_P(WeaponRulesTest, IgnoresItsOwnSideAndTakesNoLifeFromTheDead) {
  PlayerView* friendUnit = Unit(true, {1, 0, 1});
  owner->isHitting = true;
  EXPECT_FALSE(weapon->Strike(*friendUnit, "Spine"));
  EXPECT_FALSE(weapon->Strike(*owner, "Spine"));
  EXPECT_FLOAT_EQ(friendUnit->hp, 100);
  EXPECT_TRUE(owner->isHitting);

  // Set directly instead of through ReduceLife, so hp stays at 10000 and any life wrongly taken
  // from the dead would show.
  struck->isDead = true;
  ASSERT_TRUE(weapon->Strike(*struck, "Spine")) << "a corpse still ends the swing and is knocked";
  EXPECT_FALSE(owner->isHitting);
  EXPECT_FLOAT_EQ(struck->hp, 10000);
}

// Arguments after the name: needs the window, guarded, re-arm seconds, damage. Against a unit of
// 100 life, 90 leaves 10, while 101 and 200 kill in one hit. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Weapons, WeaponRulesTest,
                         ::testing::Values(Case<WeaponView>("Sword", true, true, 2, 90),
                                           Case<KatanaView>("Katana", true, true, 1, 200),
                                           Case<AxeView>("Axe", true, true, 1, 200),
                                           Case<BoxingView>("Glove", true, false, 2, 90),
                                           Case<ShieldView>("Shield", true, true, 2, 90),
                                           Case<StickShooterView>("Stick", false, false, 0.5f, 101)),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WeaponRules, KnockBackHeightsAndForcesFollowTheTable) {
  struct Row {
    WeaponRules r;
    float minY, maxY, force;
  } rows[] = {{WeaponView::RULES, 0.1f, 0.5f, 500}, {KatanaView::RULES, 0.8f, 1, 200},
              {AxeView::RULES, 0.1f, 0.5f, 500},    {BoxingView::RULES, 0.1f, 1, 300},
              {ShieldView::RULES, 0.1f, 1, 700},    {StickShooterView::RULES, 0.8f, 1, 200}};
  for (const Row& row : rows) {
    EXPECT_FLOAT_EQ(row.r.minHeight, row.minY);
    EXPECT_FLOAT_EQ(row.r.maxHeight, row.maxY);
    EXPECT_FLOAT_EQ(row.r.force, row.force);
  }
  // The first check demands the flag on both the glove and the stick; the second demands that none
  // of its three weapons has it.
  EXPECT_TRUE(BoxingView::RULES.endsSwing && StickShooterView::RULES.endsSwing);
  EXPECT_FALSE(WeaponView::RULES.endsSwing || KatanaView::RULES.endsSwing || ShieldView::RULES.endsSwing);
}

// ---- Approach loops ------------------------------------------------------------------------

class ApproachLoop : public BattleFixture {
 protected:
  // Builds a fight around the loop under test, with the enemy 8 away and so out of reach. The pose
  // is marked ready by hand, and engagedWith is set last, after the battle's first frame, so that
  // the loop deals with this enemy from then on.
  template <class Loop>
  Loop* Fighter() {
    own = Unit(true, {0, 0, 0});
    enemy = Unit(false, {0, 0, 8});
    own->anim->SetRuntimeAnimatorController(SoldierAnimations::Controller());
    Loop* loop = own->gameObject().AddComponent<Loop>();
    own->weaponHoldingPosition = true;
    StartBattle();
    Frame();
    own->engagedWith = enemy;
    return loop;
  }
  // The enemy steps into reach, or out of it.
  void EnemyAt(float z) { enemy->transform().SetPosition({0, 0, z}); }
  // The swing's animation ends: the window closes and the unit is ready again.
  void SwingEnds() {
    own->ResetHitting();
    own->ReadyToHit();
    own->weaponHoldingPosition = true;
  }
  // Seconds until the next swing opens the window (at most `limit`).
  float TimeToSwing(float limit) {
    // Counts whole frames, so the result is exact to about one frame. It gives 0 if the window is
    // already open, which is why SwingEnds must come first, and about `limit` if no swing comes.
    float t = 0;
    while (!own->isHitting && t < limit) {
      Frame();
      t += kFrame;
    }
    return t;
  }

  PlayerView* own = nullptr;
  PlayerView* enemy = nullptr;
};

TEST_F(ApproachLoop, ArrivingSwingsAtOnceThenWaitsARandomIntervalAfterEachSwing) {
  PlayerWeaponView* loop = Fighter<PlayerWeaponView>();
  loop->dt = 0;
  Frame();  // walking towards the enemy
  EXPECT_TRUE(own->anim->GetBool(own->WalkHash));
  EXPECT_FALSE(own->isHitting);
  EnemyAt(2.5f);
  Frame();
  EXPECT_TRUE(own->isHitting) << "a unit that walked up swings at once";
  EXPECT_FALSE(own->anim->GetBool(own->WalkHash));
  // Each round compares the interval the unit holds after a swing with the time really waited. The
  // limit of 6 s must stay above maxTimeToAttack, or a long interval would be cut off and look
  // like an early swing.
  for (int swing = 0; swing < 3; ++swing) {
    SwingEnds();
    const float interval = own->currentAttackInterval;
    EXPECT_GE(interval, loop->minTimeToAttack);
    EXPECT_LE(interval, loop->maxTimeToAttack);
    const float t = TimeToSwing(6);
    EXPECT_NEAR(t, interval, 0.05f) << "swing " << swing;
  }
}

TEST_F(ApproachLoop, BoxerFinishesItsIntervalWhenItWalksUpAgain) {
  PlayerBoxingView* loop = Fighter<PlayerBoxingView>();
  EnemyAt(2.5f);
  loop->NewInterval();
  // Must be longer than the second spent standing below. With an interval of 2.5 s, 1 s runs off
  // at the enemy and the 0.5 s of walking does not count, so 1.5 s remain. Had the walk counted, 1
  // s would remain; a swing on arrival would give 0.
  const float interval = own->currentAttackInterval;
  Run(1);  // standing at the enemy: the interval runs
  EnemyAt(6);
  Run(0.5f);  // walking after it: the interval holds
  EXPECT_TRUE(own->anim->GetBool(own->WalkHash));
  EnemyAt(2.5f);
  EXPECT_NEAR(TimeToSwing(6), interval - 1, 0.05f) << "no swing on arrival";
  EXPECT_FALSE(own->anim->GetBool(own->WalkHash));
}

// The enemy stands within reach throughout, so each time a single closed gate holds the swing
// back: first the pose, then isToAttack. Once both are open the swing comes in the next frame.
TEST_F(ApproachLoop, WaitsForTheReadyPoseAndForTheBattle) {
  Fighter<PlayerWeaponView>();
  EnemyAt(2.5f);
  own->weaponHoldingPosition = false;
  Run(0.5f);
  EXPECT_FALSE(own->isHitting);
  own->isToAttack = false;  // after victory
  own->weaponHoldingPosition = true;
  Run(0.5f);
  EXPECT_FALSE(own->isHitting);
  own->isToAttack = true;
  Frame();
  EXPECT_TRUE(own->isHitting);
}

// ---- The swing animation -------------------------------------------------------------------

TEST(SwingAnimation, OpensTheWindowBeforeClosingItAndIsReadyAgainAtRest) {
  for (auto style : {SoldierAnimations::SwingStyle::Overhead, SoldierAnimations::SwingStyle::Punch}) {
    auto c = SoldierAnimations::SwingController(1, {0.3f, 0.95f, 0}, style);
    const zen::AnimationClip* swing = nullptr;
    const zen::AnimationClip* rest = nullptr;
    // The clips are found by their states' names, so renaming a state makes the assertion below
    // stop the test before a null clip is read.
    for (const auto& s : c->states()) {
      if (s.name == SoldierAnimations::SWING_STATE) swing = s.motion.get();
      if (s.name == SoldierAnimations::WEAPON_NORMAL_STATE) rest = s.motion.get();
    }
    ASSERT_TRUE(swing && rest);
    ASSERT_EQ(swing->events().size(), 2u);
    EXPECT_EQ(swing->events()[0].functionName, "SetToHitting");
    EXPECT_EQ(swing->events()[1].functionName, "SetToNotHitting");
    // The closing event has to lie strictly inside the clip, so that the window is shut before the
    // swing runs out.
    EXPECT_LT(swing->events()[1].time, swing->length());
    ASSERT_EQ(rest->events().size(), 1u);
    EXPECT_EQ(rest->events()[0].functionName, "WeaponHoldingPos");
    // At time 0 the unit becomes ready as soon as the rest clip starts, not partway through it.
    EXPECT_FLOAT_EQ(rest->events()[0].time, 0);
  }
}

// ---- Armed soldiers from the templates -----------------------------------------------------

TEST_F(MeleeBattle, EveryMeleeTemplateCarriesItsLoopAndAWeaponWiredToItself) {
  for (const TroopDef& troop : TroopRosterData::Get().troops) {
    if (!MeleeEquipment::IsMelee(troop.kind)) continue;
    SCOPED_TRACE(troop.name);
    PlayerView* v = Soldier(troop.name.c_str(), true, {});
    ASSERT_NE(v, nullptr);
    EXPECT_NE(v->GetComponent<PlayerWeaponView>(), nullptr);
    // Comparing the two truth values checks both directions: the kind has its own loop, and no
    // other kind carries it.
    EXPECT_EQ(v->GetComponent<PlayerBoxingView>() != nullptr, troop.kind == "Boxing");
    EXPECT_EQ(v->GetComponent<PlayerBerserkerView>() != nullptr, troop.kind == "Berserker");
    EXPECT_EQ(v->GetComponent<PlayerPitchforkView>() != nullptr, troop.kind == "Pitchfork");
    // The argument includes inactive objects. The magic stick's StickShooterView sits on one that
    // is switched off until the burst.
    WeaponTrigger* w = v->gameObject().GetComponentInChildren<WeaponTrigger>(true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->playerView.get(), v) << "the clone's weapon belongs to the clone";
    EXPECT_NE(v->holder1Animator->gameObject().GetComponent<PlayerAnimEvent>(), nullptr);
  }
}

// A blow lands where the weapon is drawn: every vertex of the striking end (the last half metre of
// the weapon's length, spikes and tines included) lies inside the weapon's trigger.
TEST_F(MeleeBattle, ASwungWeaponsTriggerCoversItsStrikingEnd) {
  for (const char* troop : {"Swordsman", "Clubber", "Pitchforker"}) {
    SCOPED_TRACE(troop);
    PlayerView* v = Soldier(troop, true, {});
    ASSERT_NE(v, nullptr);
    WeaponView* weapon = v->gameObject().GetComponentInChildren<WeaponView>(true);
    ASSERT_NE(weapon, nullptr);
    const auto* box = weapon->gameObject().GetComponent<zen::BoxCollider>();
    const auto* look = weapon->gameObject().GetComponent<zen::MeshRenderer>();
    ASSERT_TRUE(box && look && look->mesh());
    const zen::Bounds& drawn = look->mesh()->bounds();
    // Box and mesh sit on the same object, so both are in its local space and can be compared
    // without a transform.
    const zen::Vec3 lo = box->center() - box->size() * 0.5f, hi = box->center() + box->size() * 0.5f;
    int outside = 0;
    for (const zen::Vec3& p : look->mesh()->positions()) {
      // The weapon's length runs along y. With a mesh reaching up to y = 1.2, vertices below 0.7
      // belong to the handle's side and are skipped.
      if (p.y < drawn.max.y - 0.5f) continue;
      constexpr float SLACK = 0.01f;
      // Adds 1 for a vertex outside on one side or on several, so the sum counts vertices, not
      // crossed sides.
      outside += p.x < lo.x - SLACK || p.x > hi.x + SLACK || p.y < lo.y - SLACK || p.y > hi.y + SLACK ||
                 p.z < lo.z - SLACK || p.z > hi.z + SLACK;
    }
    EXPECT_EQ(outside, 0) << "vertices of the striking end outside the trigger";
  }
}

TEST_F(MeleeBattle, SwordsmanWalksUpSwingsAndKnocksItsEnemyOver) {
  PlayerView* own = Soldier("Swordsman", true, {0, 0, -3});
  PlayerView* enemy = Soldier("Swordsman", false, {0, 0, 4});
  enemy->isToMove = true;
  Run(0.3f);
  StartBattle();
  enemy->isToAttack = false;  // a dummy that stands still
  bool swung = false, knocked = false;
  // Stops at the first loss of life, so the check below sees a single hit: 100 - 90 = 10. The
  // window is sampled every frame because that same hit closes it again.
  for (int i = 0; i < 60 * 6 && !knocked; ++i) {
    Frame();
    swung = swung || own->isHitting;
    knocked = enemy->hp < 100;
  }
  EXPECT_TRUE(swung) << "gap "
                     << zen::Distance(own->targetRoot()->position(), enemy->targetRoot()->position());
  ASSERT_TRUE(knocked) << "the sword took no life in 6 s";
  EXPECT_FLOAT_EQ(enemy->hp, 10);
  EXPECT_FALSE(enemy->isToMove) << "struck units are knocked over";
}

TEST_F(MeleeBattle, ABladeSwungWhereAnEnemyDiedPassesThroughToTheLivingOneBehind) {
  PlayerView* own = Soldier("Swordsman", true, {0, 0, -3});
  PlayerView* fallen = Soldier("Swordsman", false, {0, 0, 1});
  PlayerView* behind = Soldier("Swordsman", false, {3, 0, 1});
  Run(0.3f);
  fallen->ReduceLife(1000);
  Run(2);  // the corpse lies on the ground where the unit stood

  // A sword of the own unit, held at chest height, first away from everybody.
  zen::GameObject* blade = zen::GameObject::Create("Blade", &own->transform());
  blade->SetLayer(Layers::SELFWEAPON);
  blade->transform().SetPosition({-6, 1.3f, -3});
  auto* rb = blade->AddComponent<zen::Rigidbody>();
  // Kinematic and without gravity, the blade stays exactly where the test puts it; as a trigger it
  // reports overlaps without pushing bodies.
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  auto* box = blade->AddComponent<zen::BoxCollider>();
  box->SetSize({0.1f, 0.1f, 0.8f});
  box->SetTrigger(true);
  WeaponView* sword = blade->AddComponent<WeaponView>();
  ASSERT_EQ(sword->playerView.get(), own);
  // A strike closes the window, so isHitting tells from here on whether the blade has hit
  // something.
  own->isHitting = true;
  Frame();

  // Through the spot where the enemy stood, well above its body on the ground.
  blade->transform().SetPosition({0, 1.3f, 1});
  // Moving the transform does not itself report a touch; the frames give the physics time to step
  // and find the overlap. At this height the blade spans y 1.25 to 1.35.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(own->isHitting) << "the swing ended on where the dead unit had stood";

  // Still the same open window: the swing that passed over the dead unit must have its one hit
  // left for the living one.
  blade->transform().SetPosition({3, 1.3f, 1});
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FLOAT_EQ(behind->hp, 10) << "the living enemy behind was not reached";
  EXPECT_FALSE(own->isHitting);
}

TEST_F(MeleeBattle, AUnitKilledInItsSwingFallsOnItsEnemyWithoutStrikingIt) {
  for (const char* kind : {"Swordsman", "Samurai", "Clubber"}) {
    SCOPED_TRACE(kind);
    PlayerView* own = Soldier(kind, true, {0, 0, 0});
    PlayerView* enemy = Soldier("Swordsman", false, {0, 0, 1});
    // Neither unit fights of its own accord, so life lost by the enemy could come only from the
    // falling unit's weapon or body.
    own->isToAttack = enemy->isToAttack = false;
    Run(0.3f);
    own->isHitting = true;     // the window is open
    own->Fall({0, 0, 1}, 30);  // thrown onto the enemy, dead with the weapon in its swing
    own->ReduceLife(1000);
    Run(2);
    EXPECT_FLOAT_EQ(enemy->hp, 100) << "struck by a dead unit's weapon";
    // Clears the field for the next kind, which starts on the same spots. The lists are emptied
    // after the loop over them, and the frame that follows lets the destruction finish before new
    // units are made.
    for (auto* list : {&players->selfPlayers, &players->opponentPlayerViews}) {
      for (auto& r : *list)
        if (r) zen::Destroy(&r->gameObject());
      list->clear();
    }
    Frame();
  }
}

TEST_F(MeleeBattle, AFightBetweenSwordsmenIsDecidedByTheirSwords) {
  int raised = 0;
  BattleController::OnVictory.Add([&] { ++raised; });
  // Places the two at x = -1.5 and x = 1.5, on either side of the lone clubber's line.
  for (int i = 0; i < 2; ++i) Soldier("Swordsman", true, {-1.5f + 3.f * float(i), 0, -4});
  Soldier("Clubber", false, {0, 0, 5});
  Run(0.3f);
  StartBattle();
  // At most 2700 frames, 45 s at 60 a second. The test does not ask which side wins, only that the
  // fight ends and the victory is raised once.
  for (int i = 0; i < 60 * 45 && raised == 0; ++i) Frame();
  EXPECT_EQ(raised, 1) << "no side won in 45 s";
  EXPECT_TRUE(GlobalData::isGameOver);
}

}  // namespace
}  // namespace battle_test
