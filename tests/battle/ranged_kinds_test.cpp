// The kinds that hurt from a distance on the real templates: one hit per arrow, shields and
// katanas against missiles, the bowstring and the pool the missiles come from and return to.
#include <string>

#include "battle/air_target.h"
#include "battle/arrow_collider_view.h"
#include "battle/arrow_view.h"
#include "battle/player_archer_view.h"
#include "battle/player_samurai_view.h"
#include "battle/player_shield_view.h"
#include "battle/projectile_pool.h"
#include "core/layers.h"
#include "melee_fixture.h"
#include "platform/puppet/puppet.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/log.h"
#include "util/object_pool.h"

namespace battle_test {
namespace {

class RangedBattle : public MeleeBattle {
 protected:
  /// The arrow nocked on `archer`'s bow.
  ArrowColliderView* Nocked(PlayerView& archer) {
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
  ArrowColliderView* last = bow->currentArrow.get();
  float firstShot = -1, drawnGap = 10;
  for (int i = 0; i < 60 * 5; ++i) {
    Frame();
    if (bow->middleLine.get() == bow->rightHandTransform.get())
      drawnGap = std::min(
          drawnGap, zen::Distance(bow->lineRenderer->GetPosition(1), bow->rightHandTransform->position()));
    if (last && last->shoted) {
      ++shots;
      if (firstShot < 0) firstShot = float(i) / 60;
      last = nullptr;
    }
    if (!last && bow->currentArrow && !bow->currentArrow->shoted) last = bow->currentArrow.get();
  }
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
  arrow->ShootAt(*archer, Chest(*back) + zen::Vec3{0, -1.8f, 3});  // the arc passes chest-high
  Run(1.5f);
  EXPECT_FLOAT_EQ(friendly->hp, 100) << "an arrow never hurts the shooter's side";
  EXPECT_FLOAT_EQ(front->hp, 10);
  EXPECT_FLOAT_EQ(back->hp, 100) << "one hit per arrow";
  EXPECT_TRUE(arrow->dead);
  ASSERT_NE(arrow->transform().parent(), nullptr);
  EXPECT_EQ(arrow->transform().parent()->gameObject().GetComponentInParent<PlayerView>(), front)
      << "stuck in the body it struck";
}

TEST_F(RangedBattle, AnArrowSticksInAShieldAndIsTurnedAsideByAKatana) {
  for (const char* kind : {"ShieldBearer", "Samurai"}) {
    SCOPED_TRACE(kind);
    zen::Log::Clear();
    PlayerView* archer = Soldier("Archer", true, {0, 0, 0});
    PlayerView* bearer = Soldier(kind, false, {0, 0, 8});
    Run(0.3f);
    zen::Transform* guard = bearer->transform().Find(std::string(kind) == "Samurai" ? "" : "");
    (void)guard;
    zen::Transform* target = nullptr;
    for (zen::Transform* t :
         {bearer->transform().Find("Body/Character/Holder1/Holder2/HolderKatana/Katana/KatanaGuard"),
          bearer->transform().Find("Body/Character/Holder1/Shield/ShieldGuard")})
      if (t) target = t;
    ASSERT_NE(target, nullptr);
    ArrowColliderView* arrow = Nocked(*archer);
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
  arrow->ShootAt(*archer, {6, 1, 12});
  Run(1.2f);
  EXPECT_TRUE(arrow->dead) << "spent at the end of its arc";
  EXPECT_TRUE(arrow->gameObject().activeSelf());
  Run(ArrowColliderView::SPENT_SECONDS + 0.5f);
  EXPECT_FALSE(arrow->gameObject().activeSelf()) << "back in the pool";
  EXPECT_EQ(arrow->transform().parent(), &ProjectilePool::Get()->transform());
  const int made = ProjectilePool::Get()->count;
  archer->gameObject().GetComponentInChildren<ArrowView>()->LoadBow();
  EXPECT_EQ(ProjectilePool::Get()->count, made) << "the idle arrow is nocked again, none made";
  EXPECT_EQ(Nocked(*archer), arrow);
  EXPECT_FALSE(arrow->shoted);
  EXPECT_FALSE(arrow->dead);
}

// ---- The balloon archer and the lift ---------------------------------------------------------

zen::Transform* BalloonOn(PlayerView& v) {
  zen::Transform* hips = v.puppet->muscles()[0].transform.get();
  for (int i = 0; i < hips->childCount(); ++i)
    if (hips->GetChild(i)->gameObject().GetComponent<BalloonView>()) return hips->GetChild(i);
  return nullptr;
}

TEST_F(RangedBattle, ABalloonArrowLeavesABalloonOnTheLivingAndLiftsAndDropsTheDead) {
  PlayerView* archer = Soldier("BalloonArcher", true, {0, 0, 0});
  PlayerView* living = Soldier("Swordsman", false, {-2, 0, 7});
  PlayerView* doomed = Soldier("Swordsman", false, {2, 0, 7});
  Run(0.3f);
  ArrowView* bow = archer->gameObject().GetComponentInChildren<ArrowView>();
  ASSERT_TRUE(bow->currentArrow->isBalloonArrow);
  living->hp = 300;  // tough enough to live through the arrow
  bow->currentArrow->ShootAt(*archer, Chest(*living) + zen::Vec3{0, -1.5f, 1});
  Run(1.2f);
  EXPECT_FLOAT_EQ(living->hp, 300 - ArrowColliderView::BALLOON_DAMAGE);
  EXPECT_FALSE(living->isDead);
  EXPECT_NE(BalloonOn(*living), nullptr) << "the balloon hangs on the living body";
  EXPECT_FALSE(living->airTarget->isFlying);

  bow->LoadBow();
  bow->currentArrow->ShootAt(*archer, Chest(*doomed) + zen::Vec3{0, -1.5f, 1});
  float top = 0;
  for (int i = 0; i < 60 && !doomed->airTarget->isFlying; ++i) Frame();
  ASSERT_TRUE(doomed->isDead);
  ASSERT_TRUE(doomed->airTarget->isFlying) << "the dead body is lifted";
  zen::Transform* balloon = BalloonOn(*doomed);
  ASSERT_NE(balloon, nullptr);
  for (int i = 0; i < 60 * 3 + 10; ++i) {
    Frame();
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
  doomed->ReduceLife(50);
  Run(1.5f);
  EXPECT_TRUE(doomed->isDead);
  EXPECT_FALSE(doomed->airTarget->isFlying);
  EXPECT_NE(BalloonOn(*doomed), nullptr);
}

}  // namespace
}  // namespace battle_test
