// The kinds that hurt from a distance on the real templates: one hit per arrow, shields and
// katanas against missiles, the bowstring and the pool the missiles come from and return to.
#include <algorithm>
#include <functional>
#include <string>

#include "battle/air_target.h"
#include "battle/arrow_collider_view.h"
#include "battle/arrow_view.h"
#include "battle/player_archer_view.h"
#include "battle/player_samurai_view.h"
#include "battle/player_shield_view.h"
#include "battle/player_spear_view.h"
#include "battle/player_stoner_view.h"
#include "battle/projectile_pool.h"
#include "battle/spear_view.h"
#include "battle/stone_view.h"
#include "battle/stuck_missile_look.h"
#include "core/layers.h"
#include "melee_fixture.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/puppet/muscle.h"
#include "platform/puppet/puppet.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/scene/log.h"
#include "util/object_pool.h"

namespace battle_test {
namespace {

// Fixture for tests that place a few soldiers, let them settle for 0.3 s and then watch one
// missile closely. The first test below starts a battle and lets the archer shoot by itself; the
// others that fire call ShootAt or the kind's own release method, so the line of flight is set by
// the test. Distances are chosen along z, the line from shooter to enemy.
class RangedBattle : public MeleeBattle {
 protected:
  /// The arrow nocked on `archer`'s bow.
  ArrowColliderView* Nocked(PlayerView& archer) {
    // The bow is searched for below the soldier's root. The result is null both for a unit without
    // a bow and for a bow with nothing nocked, so a caller should check it before shooting.
    ArrowView* bow = archer.gameObject().GetComponentInChildren<ArrowView>();
    return bow ? bow->currentArrow.get() : nullptr;
  }
  /// Chest height of a standing soldier.
  static zen::Vec3 Chest(PlayerView& v) { return v.animatedCharacter().position() + zen::Vec3{0, 1.2f, 0}; }
};

TEST_F(RangedBattle, AnArcherShootsEveryTwoSecondsAndItsStringFollowsTheDrawingHand) {
  PlayerView* archer = Soldier("Archer", true, {0, 0, 0});
  Soldier("Swordsman", false, {0, 0, 14})->isToAttack = false;
  Run(0.3f);
  ArrowView* bow = archer->gameObject().GetComponentInChildren<ArrowView>();
  ASSERT_NE(bow, nullptr);
  ASSERT_NE(bow->currentArrow.get(), nullptr) << "an arrow is nocked at the start";
  EXPECT_EQ(bow->currentArrow->transform().parent(), bow->arrowHolder.get());
  EXPECT_TRUE(archer->anim->GetBool(archer->ArcherHash));
  StartBattle();
  int shots = 0;
  // The arrow being watched. It is counted on the frame its shoted flag is first seen, then
  // dropped, so an arrow in flight cannot be counted again on later frames.
  ArrowColliderView* last = bow->currentArrow.get();
  // The gap starts at 10 m and keeps the smallest value seen, so a string that is never drawn
  // leaves it at 10 and fails the check at the end.
  float firstShot = -1, drawnGap = 10;
  for (int i = 0; i < 60 * 5; ++i) {
    Frame();
    // The string's middle point hangs on the right hand only while the bow is drawn. Frames with
    // the string at rest are skipped, since the hand is then free to be elsewhere.
    if (bow->middleLine.get() == bow->rightHandTransform.get())
      drawnGap = std::min(
          drawnGap, zen::Distance(bow->lineRenderer->GetPosition(1), bow->rightHandTransform->position()));
    if (last && last->shoted) {
      ++shots;
      if (firstShot < 0) firstShot = float(i) / 60;
      last = nullptr;
    }
    // Watching starts again once an arrow that has not been shot is nocked. The bow may still
    // point at the one just shot, and without the shoted test that one would be counted twice.
    if (!last && bow->currentArrow && !bow->currentArrow->shoted) last = bow->currentArrow.get();
  }
  // With one shot just after 2 s and the next 2 s later, the third would fall after 6 s, outside
  // the 5 s watched.
  EXPECT_EQ(shots, 2) << "a shot starts every 2 s";
  EXPECT_GT(firstShot, 2.f) << "the first shot comes 2 s after aiming starts";
  EXPECT_LT(drawnGap, 0.01f) << "the string's middle is at the drawing hand while drawn";
}

TEST_F(RangedBattle, AnArrowHurtsTheFirstEnemyItMeetsOnceAndSticksInIt) {
  PlayerView* archer = Soldier("Archer", true, {0, 0, 0});
  PlayerView* front = Soldier("Swordsman", false, {0, 0, 6});
  PlayerView* back = Soldier("Swordsman", false, {0, 0, 7.2f});
  PlayerView* friendly = Soldier("Swordsman", true, {0, 0, 3});
  Run(0.3f);
  ArrowColliderView* arrow = Nocked(*archer);
  ASSERT_NE(arrow, nullptr);
  // The aim point lies past and below the rear soldier: with feet at y = 0 it is y = 1.2 - 1.8 =
  // -0.6 and z = 7.2 + 3 = 10.2. The arrow is thus still at body height when it crosses the friend
  // at 3 m and the enemies at 6 and 7.2 m.
  arrow->ShootAt(*archer, Chest(*back) + zen::Vec3{0, -1.8f, 3});  // the arc passes chest-high
  Run(1.5f);
  EXPECT_FLOAT_EQ(friendly->hp, 100) << "an arrow never hurts the shooter's side";
  // One arrow takes 90 of the 100 life; a second hit would have killed.
  EXPECT_FLOAT_EQ(front->hp, 10);
  EXPECT_FLOAT_EQ(back->hp, 100) << "one hit per arrow";
  EXPECT_TRUE(arrow->dead);
  ASSERT_NE(arrow->transform().parent(), nullptr);
  // The arrow hangs on some object inside the soldier, not necessarily its root, so the owner is
  // found by walking up the parents.
  EXPECT_EQ(arrow->transform().parent()->gameObject().GetComponentInParent<PlayerView>(), front)
      << "stuck in the body it struck";
}

TEST_F(RangedBattle, AnArrowSticksInAShieldAndIsTurnedAsideByAKatana) {
  for (const char* kind : {"ShieldBearer", "Samurai"}) {
    SCOPED_TRACE(kind);
    // Both kinds share one log, so it is emptied for each pass; a katana line found later then
    // comes from this pass.
    zen::Log::Clear();
    PlayerView* archer = Soldier("Archer", true, {0, 0, 0});
    PlayerView* bearer = Soldier(kind, false, {0, 0, 8});
    Run(0.3f);
    zen::Transform* guard = bearer->transform().Find(std::string(kind) == "Samurai" ? "" : "");
    (void)guard;
    // Each kind carries one of the two guards. The path the kind lacks finds nothing and is
    // skipped, which leaves target at the guard that is there.
    zen::Transform* target = nullptr;
    for (zen::Transform* t :
         {bearer->transform().Find("Body/Character/Holder1/Holder2/HolderKatana/Katana/KatanaGuard"),
          bearer->transform().Find("Body/Character/Holder1/Shield/ShieldGuard")})
      if (t) target = t;
    ASSERT_NE(target, nullptr);
    ArrowColliderView* arrow = Nocked(*archer);
    // Aimed at the guard itself rather than at the chest, so that the guard is what the arrow
    // meets.
    arrow->ShootAt(*archer, target->position());
    Run(1.5f);
    EXPECT_FLOAT_EQ(bearer->hp, 100);
    EXPECT_TRUE(arrow->isBlocked);
    EXPECT_TRUE(arrow->dead);
    if (std::string(kind) == "Samurai") {
      EXPECT_TRUE(zen::Log::Contains("KATANA HIT by: "));
    } else {
      EXPECT_EQ(arrow->transform().parent(), target) << "stuck in the shield";
    }
    // Both kinds stand on the same spot in one world. The soldiers are destroyed, the lists
    // emptied and a frame run, so that the next bearer does not share its place with this one.
    for (auto* list : {&players->selfPlayers, &players->opponentPlayerViews})
      for (auto& r : *list)
        if (r) zen::Destroy(&r->gameObject());
    players->selfPlayers.clear();
    players->opponentPlayerViews.clear();
    Frame();
  }
}

TEST_F(RangedBattle, AnArrowThatHitsNothingGoesBackToThePoolAndIsShotAgain) {
  PlayerView* archer = Soldier("Archer", true, {0, 0, 0});
  Run(0.3f);
  ArrowColliderView* arrow = Nocked(*archer);
  ASSERT_NE(arrow, nullptr);
  // There is no enemy on the field, so the arrow flies its whole arc and nothing but the arc's end
  // can spend it.
  arrow->ShootAt(*archer, {6, 1, 12});
  Run(1.2f);
  EXPECT_TRUE(arrow->dead) << "spent at the end of its arc";
  // A spent arrow goes through two stages: it is dead but still visible, and after SPENT_SECONDS
  // it is switched off and hung under the pool. The checks on either side of the next wait tell
  // the two apart.
  EXPECT_TRUE(arrow->gameObject().activeSelf());
  Run(ArrowColliderView::SPENT_SECONDS + 0.5f);
  EXPECT_FALSE(arrow->gameObject().activeSelf()) << "back in the pool";
  EXPECT_EQ(arrow->transform().parent(), &ProjectilePool::Get()->transform());
  // The count is read before the bow is loaded. If it has not grown afterwards, and the nocked
  // arrow is the same object, the idle arrow was taken again.
  const int made = ProjectilePool::Get()->count;
  archer->gameObject().GetComponentInChildren<ArrowView>()->LoadBow();
  EXPECT_EQ(ProjectilePool::Get()->count, made) << "the idle arrow is nocked again, none made";
  EXPECT_EQ(Nocked(*archer), arrow);
  // Both flags were set by the first flight. They must be cleared on reuse, or the arrow would
  // come to the bow already shot and spent.
  EXPECT_FALSE(arrow->shoted);
  EXPECT_FALSE(arrow->dead);
}

// ---- The balloon archer and the lift ---------------------------------------------------------

zen::Transform* BalloonOn(PlayerView& v) {
  // The first muscle's transform is taken as the hips; a balloon is one of its direct children.
  // The tests below also read this transform's height to follow the body up and down.
  zen::Transform* hips = v.puppet->muscles()[0].transform.get();
  for (int i = 0; i < hips->childCount(); ++i)
    if (hips->GetChild(i)->gameObject().GetComponent<BalloonView>()) return hips->GetChild(i);
  return nullptr;
}

TEST_F(RangedBattle, ABalloonArrowLeavesABalloonOnTheLivingAndLiftsAndDropsTheDead) {
  PlayerView* archer = Soldier("BalloonArcher", true, {0, 0, 0});
  PlayerView* living = Soldier("Swordsman", false, {-2, 0, 7});
  // The two stand 4 m apart across the field, so the arrow meant for one does not pass through the
  // other.
  PlayerView* doomed = Soldier("Swordsman", false, {2, 0, 7});
  Run(0.3f);
  ArrowView* bow = archer->gameObject().GetComponentInChildren<ArrowView>();
  ASSERT_TRUE(bow->currentArrow->isBalloonArrow);
  living->hp = 300;  // tough enough to live through the arrow
  // The end of the arc is 0.3 m below the feet and 1 m behind the soldier (1.2 - 1.5 and 7 + 1),
  // so the arrow comes down through the body.
  bow->currentArrow->ShootAt(*archer, Chest(*living) + zen::Vec3{0, -1.5f, 1});
  Run(1.2f);
  EXPECT_FLOAT_EQ(living->hp, 300 - ArrowColliderView::BALLOON_DAMAGE);
  EXPECT_FALSE(living->isDead);
  EXPECT_NE(BalloonOn(*living), nullptr) << "the balloon hangs on the living body";
  EXPECT_FALSE(living->airTarget->isFlying);

  // No battle is running, so the test nocks the second arrow itself.
  bow->LoadBow();
  bow->currentArrow->ShootAt(*archer, Chest(*doomed) + zen::Vec3{0, -1.5f, 1});
  float top = 0;
  // Waits at most one second and stops on the frame the lift begins, so that the three seconds
  // measured below count from there and not from the shot.
  for (int i = 0; i < 60 && !doomed->airTarget->isFlying; ++i) Frame();
  ASSERT_TRUE(doomed->isDead);
  ASSERT_TRUE(doomed->airTarget->isFlying) << "the dead body is lifted";
  // Kept now, while it hangs on the hips: once the balloon has let go, a search among the hips'
  // children would no longer find it.
  zen::Transform* balloon = BalloonOn(*doomed);
  ASSERT_NE(balloon, nullptr);
  for (int i = 0; i < 60 * 3 + 10; ++i) {
    Frame();
    // The highest point is kept because the body has already been let go when the loop ends; its
    // last height would say little about the lift.
    top = std::max(top, doomed->puppet->muscles()[0].transform->position().y);
  }
  EXPECT_GT(top, 8.f) << "the body rose towards y = 10";
  EXPECT_FALSE(doomed->airTarget->isHanging()) << "and is dropped";
  EXPECT_EQ(balloon->parent(), nullptr) << "the balloon flies off on its own";
  Run(1.5f);
  EXPECT_LT(doomed->puppet->muscles()[0].transform->position().y, top - 3) << "the body fell";
  EXPECT_FALSE(doomed->airTarget->isFlying) << "idle one second after the drop";
  Run(2);
  EXPECT_FALSE(balloon->gameObject().activeSelf()) << "the balloon is put away at y = 30";
}

TEST_F(RangedBattle, AUnitImmuneToTheLiftKeepsTheBalloonOnItsDeadBody) {
  PlayerView* archer = Soldier("BalloonArcher", true, {0, 0, 0});
  PlayerView* doomed = Soldier("Swordsman", false, {0, 0, 7});
  doomed->airTarget->isImmuneToAttack = true;
  Run(0.3f);
  ArrowView* bow = archer->gameObject().GetComponentInChildren<ArrowView>();
  bow->currentArrow->ShootAt(*archer, Chest(*doomed) + zen::Vec3{0, -1.5f, 1});
  // Half the life goes while the arrow is still in the air, so the arrow meets a soldier with 50
  // left and kills it.
  doomed->ReduceLife(50);
  Run(1.5f);
  EXPECT_TRUE(doomed->isDead);
  EXPECT_FALSE(doomed->airTarget->isFlying);
  EXPECT_NE(BalloonOn(*doomed), nullptr);
}

// A bearer knocked over and killed by a missile holds its weapon in the hand of its animated
// character, which keeps the standing pose of its death while the ragdoll lies. Its guard must not
// stay there in the air as a wall: two stone throwers stood 9.5 m apart for minutes, every stone
// turned aside by a dead samurai's katana between them.
struct DeadGuard {
  const char* bearer;
  // Name of the child object that carries the guard's box collider; the test compares it exactly.
  const char* guard;
  const char* shooter;
};

class DeadBearer : public RangedBattle, public ::testing::WithParamInterface<DeadGuard> {};

TEST_P(DeadBearer, NoLongerStopsAMissileFlyingThroughItsGuard) {
  const DeadGuard& c = GetParam();
  zen::Log::Clear();
  PlayerView* bearer = Soldier(c.bearer, false, {0, 0, 3});
  bearer->isToAttack = false;
  Run(0.3f);
  bearer->Fall({0, 0, 1}, StoneView::FORCE);  // as a missile kills: knocked over, then dead
  bearer->ReduceLife(1000);
  Run(2);  // the corpse lies
  // The guard is looked up after the corpse has come to rest, so the missile is sent through the
  // place where the guard really is and not where the living bearer held it.
  zen::BoxCollider* guard = nullptr;
  for (zen::BoxCollider* b : bearer->gameObject().GetComponentsInChildren<zen::BoxCollider>(true))
    if (b->gameObject().name() == c.guard) guard = b;
  ASSERT_NE(guard, nullptr);
  // The collider's centre is given in its own object's space and has to be turned into a world
  // point before anything is placed by it.
  const zen::Vec3 at = guard->transform().TransformPoint(guard->center());

  // The living enemy stands behind the spot, the missile comes from before it through the guard.
  PlayerView* behind = Soldier("Swordsman", false, {at.x, 0, at.z + 2.5f});
  behind->isToAttack = false;
  // Enough life to outlast the missile, so that a loss shows as less than 1000.
  behind->hp = 1000;
  PlayerView* shooter = Soldier(c.shooter, true, {at.x, 0, at.z - 6});
  shooter->isToAttack = false;
  Run(0.3f);
  bool blocked = false;
  if (auto* stones = shooter->GetComponent<PlayerStonerView>()) {
    // Taken while the stone is in the hand, because the test goes on steering this very stone
    // after Shoot has let it go.
    StoneView* stone = stones->currentStone.get();
    ASSERT_NE(stone, nullptr);
    stones->Shoot();
    const zen::Vec3 from = at - zen::Vec3{0, 0, 1.5f};
    // The thrower's own arc need not cross the guard, so the stone is set 1.5 m before it at the
    // same height and sent level along z. Transform and rigidbody are both moved so that they
    // agree. The enemy stands 4 m from this point, 1.5 m to the guard and 2.5 m beyond.
    stone->transform().SetPosition(from);
    stone->rb->SetPosition(from);
    stone->rb->SetVelocity({0, 0, ThrownMissile::THROW_IMPULSE});
    Run(1);
    blocked = stone->isBlocked;
    EXPECT_LT(behind->hp, 1000) << "the stone reached the living enemy behind";
  } else {
    ArrowColliderView* arrow = Nocked(*shooter);
    ASSERT_NE(arrow, nullptr);
    // The arrow's arc ends at the guard, not at the enemy behind, so this branch checks the block
    // and not the enemy's life.
    arrow->ShootAt(*shooter, at);
    Run(1.5f);
    blocked = arrow->isBlocked;
  }
  EXPECT_FALSE(blocked) << "stopped by the guard of a dead " << c.bearer;
  EXPECT_FALSE(zen::Log::Contains("KATANA HIT by: "));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeadBearer,
                         ::testing::Values(DeadGuard{"Samurai", "KatanaGuard", "StoneThrower"},
                                           DeadGuard{"Samurai", "KatanaGuard", "Archer"},
                                           DeadGuard{"ShieldBearer", "ShieldGuard", "Archer"}),
                         [](const auto& info) {
                           // The guard is left out of the name: bearer and shooter already differ
                           // between the cases, and test names within a suite must be unique.
                           return std::string(info.param.bearer) + "_" + info.param.shooter;
                         });

}  // namespace
}  // namespace battle_test

// ---- Thrown missiles ---------------------------------------------------------------------------

namespace battle_test {
namespace {

/// Runs `drawn` while each frame is drawn.
struct DrawnFrame : zen::Subsystem {
  // Empty means nothing is run. A test that sets it to a lambda holding references to its own
  // locals must clear it before those locals go out of scope.
  std::function<void()> drawn;
  void Render() override {
    if (drawn) drawn();
  }
};

class ThrownBattle : public RangedBattle {
 protected:
  /// A wall tagged as a katana across the field at `z`.
  void KatanaWall(float z) {
    // The name matters: the katana test finds the wall by it to remove it between missile kinds.
    zen::GameObject* wall = zen::GameObject::Create("KatanaWall");
    wall->SetTag(Layers::KATANA_TAG);
    wall->SetLayer(Layers::SHIELD);
    wall->transform().SetPosition({0, 2, z});
    auto* rb = wall->AddComponent<zen::Rigidbody>();
    rb->SetKinematic(true);
    auto* box = wall->AddComponent<zen::BoxCollider>();
    // Centred at y = 2, the box reaches from the ground to 4 m and 3 m to each side, so a missile
    // flying down the middle cannot pass beside it. As a trigger it reports the touch without
    // pushing the missile back.
    box->SetSize({6, 4, 0.3f});
    box->SetTrigger(true);
  }
  /// Lets `unit`'s kind release its missile now, as its animation event would.
  static void Release(PlayerView& unit) {
    // Each kind has its own component and release method. Those the unit lacks are skipped, so the
    // caller need not know which kind it holds.
    if (auto* k = unit.GetComponent<PlayerSpearView>()) k->ShootSpear();
    if (auto* k = unit.GetComponent<PlayerStonerView>()) k->Shoot();
    if (auto* k = unit.GetComponent<PlayerPoisonView>()) k->ShootRight();
    if (auto* k = unit.GetComponent<ArrowView>()) k->Shoot();
    if (auto* k = unit.gameObject().GetComponentInChildren<ArrowView>()) k->Shoot();
  }
};

TEST_F(ThrownBattle, AStonePassesThroughALineHurtingEachEnemyOnceAndLies) {
  PlayerView* thrower = Soldier("StoneThrower", true, {0, 0, 0});
  PlayerView* a = Soldier("Swordsman", false, {0, 0, 3});
  PlayerView* b = Soldier("Swordsman", false, {0, 0, 5});
  // With 1000 life neither dies of the stone, and the loss can be compared exactly: one DAMAGE
  // each means one hit each, though the stone overlaps a body for several frames.
  a->hp = b->hp = 1000;
  Run(0.3f);
  StoneView* stone = thrower->GetComponent<PlayerStonerView>()->currentStone.get();
  ASSERT_NE(stone, nullptr);
  thrower->GetComponent<PlayerStonerView>()->Shoot();
  Run(2);
  EXPECT_FLOAT_EQ(a->hp, 1000 - StoneView::DAMAGE);
  EXPECT_FLOAT_EQ(b->hp, 1000 - StoneView::DAMAGE) << "the stone flies on through the first";
  EXPECT_TRUE(stone->isGround) << "and lands";
  EXPECT_FALSE(stone->meshCollider->isTrigger()) << "lying as a solid";
  // A stone that had dropped through the ground would be far below this; half a metre leaves room
  // for its size and the way it lies.
  EXPECT_GT(stone->transform().position().y, -0.5f);
}

// The thrower walks within REACH before it throws: a stone must still meet a body there, and a
// heavy stone must be down before it flies on through a whole army.
TEST_F(ThrownBattle, AStoneMeetsABodyWithinTheThrowersReachAndIsDownSoonAfter) {
  PlayerView* thrower = Soldier("StoneThrower", true, {0, 0, 0});
  PlayerView* near = Soldier("Swordsman", false, {0, 0, StoneView::REACH});
  // The second soldier stands 4 m beyond reach: the stone has to be low enough to land in that gap
  // after striking the first.
  PlayerView* far = Soldier("Swordsman", false, {0, 0, StoneView::REACH + 4});
  near->hp = far->hp = 1000;
  Run(0.3f);
  StoneView* stone = thrower->GetComponent<PlayerStonerView>()->currentStone.get();
  ASSERT_NE(stone, nullptr);
  thrower->GetComponent<PlayerStonerView>()->Shoot();
  Run(2);
  EXPECT_FLOAT_EQ(near->hp, 1000 - StoneView::DAMAGE) << "hurt at the thrower's reach";
  EXPECT_FLOAT_EQ(far->hp, 1000) << "the stone was down before the next one";
  EXPECT_TRUE(stone->isGround);
}

TEST_F(ThrownBattle, AFlaskBurstsOnTheFirstEnemyOnlyInAPoisonCloud) {
  PlayerView* thrower = Soldier("PoisonThrower", true, {0, 0, 0});
  PlayerView* a = Soldier("Swordsman", false, {0.2f, 0, 3});
  PlayerView* b = Soldier("Swordsman", false, {0.2f, 0, 5});
  Run(0.3f);
  PoisonView* flask = thrower->GetComponent<PlayerPoisonView>()->rightPoison.get();
  ASSERT_NE(flask, nullptr);
  thrower->GetComponent<PlayerPoisonView>()->ShootRight();
  // The burst is short and its moment is not known beforehand, so the pool is searched after each
  // frame, for up to one second, until an active cloud turns up.
  zen::ParticleSystem* cloud = nullptr;
  for (int i = 0; i < 60 && !cloud; ++i) {
    Frame();
    for (auto& r : ProjectilePool::Get()->list)
      if (r && r->activeSelf() && r->name() == "PoisonBlast") cloud = r->GetComponent<zen::ParticleSystem>();
  }
  ASSERT_NE(cloud, nullptr) << "a visible burst";
  Frame();
  EXPECT_GT(cloud->particleCount(), 20);
  EXPECT_LT(zen::Distance(cloud->transform().position(), a->animatedCharacter().position()), 2.5f);
  Run(0.5f);
  // By now the flask has had half a second more to fly on, so an untouched second soldier shows
  // that it ended at the first.
  EXPECT_FLOAT_EQ(a->hp, 100 - PoisonView::DAMAGE);
  EXPECT_FLOAT_EQ(b->hp, 100) << "the flask is gone after the first";
  EXPECT_TRUE(flask->isBlast);
  EXPECT_FALSE(flask->gameObject().activeSelf());
  Run(2);
  EXPECT_FALSE(cloud->gameObject().activeSelf()) << "the cloud goes back to its pool";
}

TEST_F(ThrownBattle, ASpearSticksInTheGroundWhereItLandsAndInTheEnemyItStrikes) {
  PlayerView* thrower = Soldier("SpearThrower", true, {0, 0, 0});
  Run(0.3f);
  auto* spears = thrower->GetComponent<PlayerSpearView>();
  zen::GameObject* held = spears->sparObjHolder.get();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->transform().parent(), spears->rightSpawnPoint.get());
  spears->ShootSpear();
  SpearView* spear = held->GetComponent<SpearView>();
  EXPECT_TRUE(spear->isShootingNow);
  Run(2);
  EXPECT_FALSE(spear->isShootingNow) << "landed";
  EXPECT_TRUE(spear->rigBody->isKinematic()) << "stuck";
  ASSERT_NE(spear->transform().parent(), nullptr);
  EXPECT_EQ(spear->transform().parent()->gameObject().layer(), Layers::GROUND);
  // The first throw, with nobody in the way, measures where a spear comes down. The enemy is then
  // put 1.5 m short of that, where the second spear is low: a landing at z = 10 would put it at
  // 8.5.
  const float landed = spear->transform().position().z;
  EXPECT_GT(landed, 6.f);

  PlayerView* enemy = Soldier("Swordsman", false, {0, 0, landed - 1.5f});
  Run(0.3f);
  spears->ReloadSpear();
  // Read again after the reload: the earlier pointer is the spear stuck in the ground, and the
  // checks below are about the new one.
  held = spears->sparObjHolder.get();
  Run(0.1f);  // in the hand for a moment, as between two throws
  spears->ShootSpear();
  Run(2);
  EXPECT_FLOAT_EQ(enemy->hp, 100 - SpearView::DAMAGE);
  ASSERT_NE(held->transform().parent(), nullptr);
  EXPECT_EQ(held->transform().parent()->gameObject().GetComponentInParent<PlayerView>(), enemy);
}

// An arrow or a spear stuck in a soldier's body capsule: the capsule stays upright where the
// soldier stood, the ragdoll falls. The missile's picture goes down with the ragdoll part it
// struck; the missile itself (its spent body and collider) stays in the capsule, as physics had
// it, and the picture comes back to it when it goes back to its pool.
TEST_F(ThrownBattle, AStuckMissileGoesDownWithThePartItStruck) {
  for (const char* kind : {"Archer", "SpearThrower"}) {
    SCOPED_TRACE(kind);
    PlayerView* shooter = Soldier(kind, true, {0, 0, 0});
    const bool archer = std::string(kind) == "Archer";
    PlayerView* enemy = Soldier("Swordsman", false, {0, 0, archer ? 6.f : 7.f});
    // Half life, so that the one hit kills and the ragdoll goes down while the capsule stays.
    enemy->hp = 50;  // killed: the body falls and lies
    Run(0.3f);
    zen::GameObject* missile = nullptr;
    if (archer) {
      ArrowColliderView* arrow = Nocked(*shooter);
      ASSERT_NE(arrow, nullptr);
      missile = &arrow->gameObject();
      arrow->ShootAt(*shooter, Chest(*enemy));
    } else {
      auto* spears = shooter->GetComponent<PlayerSpearView>();
      missile = spears->sparObjHolder.get();
      ASSERT_NE(missile, nullptr);
      spears->ShootSpear();
    }
    auto* look = missile->GetComponent<StuckMissileLook>();
    ASSERT_NE(look, nullptr);
    // Stops on the frame the twin appears, so that the position noted below is the one at the
    // strike, before the body has fallen.
    for (int i = 0; i < 120 && !look->twin(); ++i) Frame();
    ASSERT_NE(look->twin(), nullptr) << "struck";
    EXPECT_TRUE(enemy->isDead);
    EXPECT_EQ(missile->transform().parent(), &enemy->rb->transform()) << "the missile stays in the capsule";
    EXPECT_FALSE(look->mesh->activeSelf()) << "its own mesh hidden";
    // The ragdoll part that moves the bone the picture rides.
    const zen::Transform* part = nullptr;
    // Each muscle ties a bone of the animated character to a ragdoll part. The picture rides the
    // bone, so the part to compare it with is that of the muscle whose target is this bone.
    for (const zen::Muscle& m : enemy->puppet->muscles())
      if (m.target.get() == look->bone()) part = m.transform.get();
    ASSERT_NE(part, nullptr) << "rides a bone of the body it struck";
    // Read as the frame is drawn: the bones show the ragdoll's pose only then.
    zen::Transform& twin = look->twin()->transform();
    const float capsuleAt = missile->transform().position().y;
    bool first = true;
    zen::Vec3 onPart;
    float drift = 0, away = 0;
    // On the first drawn frame the twin's place is stored in the part's own space. On later frames
    // that stored point is carried along by the part: if the part sinks 0.8 m and the twin with
    // it, drift stays near 0 while away grows to about 0.8.
    world->GetOrAddSubsystem<DrawnFrame>().drawn = [&] {
      if (first) {
        onPart = part->InverseTransformPoint(twin.position());
        first = false;
      }
      drift = std::max(drift, zen::Distance(part->TransformPoint(onPart), twin.position()));
      // The hidden mesh shows where the missile hangs in the capsule.
      away = std::max(away, zen::Distance(look->mesh->transform().position(), twin.position()));
    };
    Run(1.5f);
    // The lambda refers to this pass's locals and to the twin, which is gone once the missile
    // returns to the pool, so it is removed before the longer wait.
    world->GetOrAddSubsystem<DrawnFrame>().drawn = nullptr;
    EXPECT_LT(drift, 0.1f) << "the bone it rides is drawn within a few centimetres of its part";
    EXPECT_GT(away, 0.5f) << "went with the body, away from where the missile hangs";
    EXPECT_NEAR(missile->transform().position().y, capsuleAt, 0.01f) << "the missile itself did not move";
    // Comes on top of the 1.5 s already run since the strike, which leaves that much to spare for
    // the return to the pool.
    Run(archer ? ArrowColliderView::SPENT_SECONDS : SpearView::STUCK_SECONDS);
    EXPECT_FALSE(missile->activeSelf()) << "back in the pool";
    // Going back must undo the whole change of looks: no twin, and the missile's own mesh visible
    // and under it again, ready for the next throw.
    EXPECT_EQ(look->twin(), nullptr);
    EXPECT_TRUE(look->mesh->activeSelf());
    EXPECT_EQ(look->mesh->transform().parent(), &missile->transform());
    for (auto* list : {&players->selfPlayers, &players->opponentPlayerViews})
      for (auto& r : *list)
        if (r) zen::Destroy(&r->gameObject());
    players->selfPlayers.clear();
    players->opponentPlayerViews.clear();
    Frame();
  }
}

TEST_F(ThrownBattle, AfterItsDeathASpearThrowerNeitherThrowsNorReloads) {
  PlayerView* thrower = Soldier("SpearThrower", true, {0, 0, 0});
  Run(0.3f);
  auto* spears = thrower->GetComponent<PlayerSpearView>();
  thrower->ReduceLife(1000);
  // No frame is run after the death, so the spear has to be put away within ReduceLife itself.
  EXPECT_EQ(spears->rightSpawnPoint->childCount(), 0) << "the spear in hand is put away";
  // A reload may still be called on a dead thrower; it must leave the hand empty.
  spears->ReloadSpear();
  EXPECT_EQ(spears->sparObjHolder.get(), nullptr);
}

TEST_F(ThrownBattle, AKatanaBlocksEveryMissileKind) {
  for (const char* kind : {"Archer", "SpearThrower", "StoneThrower", "PoisonThrower"}) {
    SCOPED_TRACE(kind);
    zen::Log::Clear();
    PlayerView* thrower = Soldier(kind, true, {0, 0, 0});
    PlayerView* enemy = Soldier("Swordsman", false, {0, 0, 9.5f});
    enemy->isToAttack = false;
    // In either place the wall stands between the thrower at 0 and the enemy at 9.5 m.
    KatanaWall(std::string(kind) == "SpearThrower" ? 6 : 2.5f);
    Run(0.3f);
    // No battle is started, so nothing else would give the thrower an enemy before its release.
    thrower->engagedWith = enemy;
    if (ArrowView* bow = thrower->gameObject().GetComponentInChildren<ArrowView>())
      bow->currentArrow->ShootAt(*thrower, Chest(*enemy) + zen::Vec3{0, -1.2f, 0});
    else
      Release(*thrower);
    Run(2.5f);
    // Full life alone would also fit a missile that fell short; the log line shows that it did
    // meet the katana.
    EXPECT_FLOAT_EQ(enemy->hp, 100);
    EXPECT_TRUE(zen::Log::Contains("KATANA HIT by: "));
    for (const char* name : {"KatanaWall"})
      if (zen::GameObject* w = zen::GameObject::Find(name)) zen::Destroy(w);
    // Wall and soldiers both go before the next kind, which puts its own on the same line.
    for (auto* list : {&players->selfPlayers, &players->opponentPlayerViews}) {
      for (auto& r : *list)
        if (r) zen::Destroy(&r->gameObject());
      list->clear();
    }
    Frame();
  }
}

}  // namespace
}  // namespace battle_test
