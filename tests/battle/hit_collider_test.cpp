// Hits: the shared rules, the body strike with its one-hit guard, dead zones, the forward trigger
// and the animation events that open and close the hitting window.
#include "battle/fwd_collision_checker_view.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_types.h"
#include "platform/scene/log.h"
#include "ragdoll_fixture.h"

namespace battle_test {
namespace {

/// A kind component that answers the events forwarded to it.
class KindProbe : public zen::Behaviour {
 public:
  // Messages find their method by name through this table, so the probe answers exactly the two
  // events added here. SetShieldToHand is left out, and the test of a missing operation depends on
  // that.
  static void RegisterMessages(zen::MessageTable& t) {
    t.Add("RotateKatana", &KindProbe::RotateKatana);
    t.Add("RotateAxe", &KindProbe::RotateAxe);
  }
  void RotateKatana() { ++katana; }
  void RotateAxe() { ++axe; }
  int katana = 0, axe = 0;
};

// Most tests here pass contacts in by hand, so each decides which part touches which, and in what
// order, without waiting for the physics to bring bodies together.
class Hits : public RagdollFixture {
 protected:
  /// What the physics hands to `from`'s body part on touching `to`'s: a collision message.
  static void Collide(zen::GameObject& from, zen::GameObject& to) {
    zen::Collision c;
    c.gameObject = &to;
    c.transform = &to.transform();
    c.collider = to.GetComponent<zen::Collider>();
    // Only `from` gets the message, so one call is one side's view of the contact. A blow the
    // other way needs a second call with the arguments swapped.
    from.SendMessage<zen::Collision>("OnCollisionEnter", c);
  }
  // `muscle` indexes the puppet's own list, from 0 to muscleCount() - 1, and is not range-checked
  // here.
  static zen::GameObject& Part(PlayerView& v, int muscle) {
    return v.puppet->muscles()[size_t(muscle)].transform->gameObject();
  }
  static zen::GameObject& Body(PlayerView& v) { return v.rb->gameObject(); }
  // Opens the window as an animation would, by a message to the animator's object, so the
  // forwarding to the unit and its kind component runs too.
  static void Swing(PlayerView& v) { v.anim->gameObject().SendMessage("SetToHitting"); }
};

TEST(HitRules, EnemiesAreExactlyOneSideEachAndKnockBackKeepsTheGroundDirection) {
  zen::World w;
  // The rules need only a side and a position, so these units are bare views without puppet, agent
  // or template.
  auto unit = [](bool self, zen::Vec3 at) {
    zen::GameObject* go = zen::GameObject::Create("U");
    go->transform().SetPosition(at);
    PlayerView* v = go->AddComponent<PlayerView>();
    v->self = self;
    return v;
  };
  PlayerView* own = unit(true, {0, 0, 0});
  PlayerView* ownToo = unit(true, {1, 0, 0});
  PlayerView* enemy = unit(false, {3, 5, 4});
  PlayerView* enemyToo = unit(false, {0, 0, 1});
  EXPECT_TRUE(HitCollider::AreEnemies(*own, *enemy));
  EXPECT_TRUE(HitCollider::AreEnemies(*enemy, *own));
  EXPECT_FALSE(HitCollider::AreEnemies(*own, *ownToo));
  EXPECT_FALSE(HitCollider::AreEnemies(*enemy, *enemyToo));
  for (int i = 0; i < 20; ++i) {
    const zen::Vec3 d = HitCollider::KnockBackDirection(*own, *enemy, 0.1f, 0.5f);
    // The offset is (3, 5, 4) with length 7.07, so x is 0.424 and z 0.566. Its own y would be
    // 0.707, above the upper bound of 0.5, so a height taken straight from the positions fails the
    // checks below.
    const zen::Vec3 full = zen::Vec3{3, 5, 4}.Normalized();
    EXPECT_FLOAT_EQ(d.x, full.x);  // x and z of the normalised 3-D direction, not re-normalised
    EXPECT_FLOAT_EQ(d.z, full.z);
    EXPECT_GE(d.y, 0.1f);
    EXPECT_LE(d.y, 0.5f);
  }
}

TEST_F(Hits, EverySoldierPartCarriesAHitColliderOfItsOwnUnit) {
  PlayerView* v = Soldier(true, {});
  ASSERT_NE(HitCollider::Of(Body(*v)), nullptr);
  EXPECT_EQ(HitCollider::Of(Body(*v))->playerView.get(), v);
  // Each part needs its own collider component, and each must point back at this very unit. A
  // reference still aimed elsewhere would credit the blow or the damage to another soldier.
  for (int i = 0; i < v->puppet->muscleCount(); ++i) {
    HitCollider* h = HitCollider::Of(Part(*v, i));
    ASSERT_NE(h, nullptr) << i;
    EXPECT_EQ(h->playerView.get(), v) << "redirected to the clone";
  }
  EXPECT_EQ(v->playerAnimEvent->playerView.get(), v);
  EXPECT_EQ(v->playerPuppetBehaviour->playerView.get(), v);
}

TEST_F(Hits, ABodyStrikeHurtsOnlyTheFirstEnemyOfTheSwingAndRearmsAfterTwoSeconds) {
  PlayerView* own = Soldier(true, {0, 0, 0});
  PlayerView* first = Soldier(false, {0, 0, 1});
  PlayerView* second = Soldier(false, {1, 0, 1});
  StartBattle();
  Frame();
  // The guard isHit belongs to the striking part, while isHitting belongs to the whole unit. The
  // test follows both, so it keeps hold of this one part throughout.
  HitCollider& fist = *HitCollider::Of(Part(*own, 12));
  Swing(*own);
  ASSERT_TRUE(own->isHitting);
  // No frame runs between the two contacts, so the window has to close inside the first call. The
  // second enemy keeps his 100 hp only because of that.
  Collide(Part(*own, 12), Part(*first, 7));
  Collide(Part(*own, 12), Part(*second, 7));
  EXPECT_FLOAT_EQ(first->hp, 100 - HitCollider::BODY_DAMAGE);
  EXPECT_FLOAT_EQ(second->hp, 100);
  EXPECT_TRUE(first->playerPuppetBehaviour->hasFallen);
  EXPECT_FALSE(second->playerPuppetBehaviour->hasFallen);
  EXPECT_FALSE(own->isHitting) << "the first hit closes the window";
  EXPECT_TRUE(fist.isHit);

  // A new swing with the guard still up hurts nobody through this part.
  Run(1.0f);
  // One second after the hit the window is open again, so the part's guard alone can stop the next
  // contact.
  Swing(*own);
  Collide(Part(*own, 12), Part(*second, 7));
  EXPECT_FLOAT_EQ(second->hp, 100);
  // Together with the second already run this makes 2.1 s since the hit, just past the two seconds
  // of the guard.
  Run(1.1f);
  EXPECT_FALSE(fist.isHit);
  // Opening the window anew makes the last contact depend on the guard alone, whatever the
  // animation did to the window meanwhile.
  Swing(*own);
  Collide(Part(*own, 12), Part(*second, 7));
  EXPECT_FLOAT_EQ(second->hp, 100 - HitCollider::BODY_DAMAGE);
}

TEST_F(Hits, AnOpenWindowStrikesThroughTwoAnimatedBodies) {
  // Two soldiers standing into each other, both following their animations: their bodies touch
  // only while one of them swings.
  PlayerView* own = Soldier(true, {0, 0, 0});
  // At 0.1 m apart the bodies overlap. Nothing here calls Collide: the contact has to come from
  // the physics during Run.
  PlayerView* enemy = Soldier(false, {0, 0, 0.1f});
  StartBattle();
  Run(0.2f);
  ASSERT_TRUE(own->puppet->isFollowing());
  ASSERT_TRUE(enemy->puppet->isFollowing());
  // They have overlapped for 0.2 s by now, so full hp shows that standing in each other does no
  // harm before the swing.
  EXPECT_FLOAT_EQ(enemy->hp, 100);
  Swing(*own);
  Run(0.1f);
  EXPECT_FLOAT_EQ(enemy->hp, 100 - HitCollider::BODY_DAMAGE);
  EXPECT_FLOAT_EQ(own->hp, 100) << "the one not swinging strikes nobody";
}

TEST_F(Hits, OnlyAnOpenWindowAgainstALivingEnemyBodyHurts) {
  PlayerView* own = Soldier(true, {0, 0, 0});
  PlayerView* mate = Soldier(true, {1, 0, 0});
  PlayerView* enemy = Soldier(false, {0, 0, 1});
  zen::GameObject* wall = zen::GameObject::Create("Wall");  // a body without a HitCollider
  wall->AddComponent<zen::BoxCollider>();
  StartBattle();
  Frame();
  Collide(Part(*own, 7), Part(*enemy, 7));  // window closed, however hard it hits
  EXPECT_FLOAT_EQ(enemy->hp, 100);
  // One swing serves the three contacts that follow. If any of them closed the window, the check
  // on isHitting below would fail.
  Swing(*own);
  Collide(Part(*own, 7), Part(*mate, 7));  // own side
  Collide(Part(*own, 7), Part(*own, 8));   // own body
  Collide(Part(*own, 7), *wall);
  EXPECT_FLOAT_EQ(mate->hp, 100);
  EXPECT_FLOAT_EQ(own->hp, 100);
  EXPECT_TRUE(own->isHitting) << "ignored contacts leave the window open";
  // The window is still open and the target is a living enemy, so the missing unit is the one
  // thing left to make this contact harmless.
  HitCollider::Of(Part(*own, 7))->playerView = nullptr;  // a part without its unit
  Collide(Part(*own, 7), Part(*enemy, 7));
  EXPECT_FLOAT_EQ(enemy->hp, 100);
}

TEST_F(Hits, ASoldierPushedOverTheEdgeDuringTheBattleDies) {
  DeadZone({kHalf + 2, 0, 0}, {4, 6, 2 * kHalf});
  PlayerView* own = Soldier(true, {-3, 0, 0});
  // He starts 1.5 m short of x = kHalf and is thrown along +x, towards the zone. The second
  // opponent stands far from it and stays alive on his side.
  PlayerView* pushed = Soldier(false, {kHalf - 1.5f, 0, 0});
  Soldier(false, {-3, 0, 3});
  Run(0.3f);
  StartBattle();
  Run(0.3f);
  pushed->Fall({1, 0.3f, 0}, 500);
  Run(1.5f);
  EXPECT_TRUE(pushed->isDead);
  // The score is compared exactly, so a further award for the same death, as more of his parts
  // reach the zone, would show here.
  EXPECT_EQ(ScoreManager::score, 10);
  EXPECT_FALSE(own->isDead);
}

TEST_F(Hits, TouchingADeadZoneOutsideTheBattleHasNoEffect) {
  DeadZone({kHalf + 2, 0, 0}, {4, 6, 2 * kHalf});
  PlayerView* pushed = Soldier(false, {kHalf - 1.5f, 0, 0});
  Soldier(true, {-3, 0, 0});
  Run(0.3f);
  pushed->Fall({1, 0.3f, 0}, 500);
  Run(1.5f);
  EXPECT_FALSE(pushed->isDead);
  // Directly: a zone contact before the battle and after death changes nothing.
  zen::GameObject* zone = zen::GameObject::Create("Zone");
  zone->SetLayer(Layers::DEAD);
  zen::Collider* box = zone->AddComponent<zen::BoxCollider>();
  HitCollider& body = *HitCollider::Of(Body(*pushed));
  body.OnTriggerEnter(*box);
  EXPECT_FALSE(pushed->isDead);
  // The conditions are tried one at a time: layer DEAD without a battle, then a battle with layer
  // GROUND, then both together, which kills. Setting the flag directly avoids starting a real
  // fight in between.
  GlobalData::isInGamePlay = true;
  zone->SetLayer(Layers::GROUND);
  body.OnTriggerEnter(*box);
  EXPECT_FALSE(pushed->isDead) << "only layer DEAD kills";
  zone->SetLayer(Layers::DEAD);
  body.OnTriggerEnter(*box);
  EXPECT_TRUE(pushed->isDead);
}

TEST_F(Hits, SetToNotHittingPutsTheAgentUnderTheAnimatedBodyAndReportsReady) {
  PlayerView* own = Soldier(true, {0, 0, 0});
  Soldier(false, {0, 0, 5});
  StartBattle();
  Frame();
  zen::GameObject& character = own->anim->gameObject();
  character.SendMessage("WeaponHoldingPos");
  EXPECT_TRUE(own->weaponHoldingPosition);
  Swing(*own);
  EXPECT_FALSE(own->weaponHoldingPosition);
  // Opening the window also turns on collisions between the puppet's own parts. The close has to
  // undo that, unless turnOffInternalCollision is false.
  EXPECT_TRUE(own->puppet->internalCollisions());
  own->targetRoot()->SetPosition({0.7f, 0, 0.4f});  // the swing carried the body off the agent
  character.SendMessage("SetToNotHitting");
  EXPECT_FALSE(own->isHitting);
  EXPECT_FALSE(own->puppet->internalCollisions());
  EXPECT_LT((own->agent->transform().position() - zen::Vec3{0.7f, 0, 0.4f}).Length(), 1e-4f);
  EXPECT_EQ(Log(*own).readyToHit, 1);

  // The boar rider's close keeps the agent where it is and, when asked, the internal collisions.
  own->playerAnimEvent->turnOffInternalCollision = false;
  Swing(*own);
  // The character now stands at x = -1 while the agent is still expected at (0.7, 0, 0.4), so a
  // close that moved the agent would be noticed.
  own->targetRoot()->SetPosition({-1, 0, 0});
  character.SendMessage("BoarRiderReadyToHit");
  EXPECT_FALSE(own->isHitting);
  EXPECT_TRUE(own->puppet->internalCollisions());
  EXPECT_LT((own->agent->transform().position() - zen::Vec3{0.7f, 0, 0.4f}).Length(), 1e-4f);
  EXPECT_EQ(Log(*own).readyToHit, 2);
}

TEST_F(Hits, AfterASwingTheBodyStandsUnderTheAnimatedBodyAndCarriesItNoFurther) {
  PlayerView* own = Soldier(true, {0, 0, 0});
  Frame();
  ASSERT_TRUE(own->agent->enabled()) << "the body follows the agent";
  Swing(*own);
  // Drawn back under its ragdoll during the swing, the animated character stands off its body.
  const zen::Vec3 at{0.7f, 0, 0.4f};
  own->targetRoot()->SetPosition(at);
  own->anim->gameObject().SendMessage("SetToNotHitting");
  // The root was put 0.81 m from where the body stood. The 0.3 s give the body time to catch up,
  // and give a leftover offset time to show as drift.
  Run(0.3f);
  auto flat = [](zen::Vec3 v) { return zen::Vec3{v.x, 0, v.z}; };
  EXPECT_LT((flat(own->rb->position()) - at).Length(), 0.05f) << "the body stayed behind";
  // The character is only drawn a little further back towards its ragdoll, never on.
  EXPECT_LT((flat(own->targetRoot()->position()) - at).Length(), 0.25f)
      << "the body walked the character on by its offset";
}

TEST_F(Hits, SwingEventsReachOnlyTheUnitsOwnKind) {
  PlayerView* own = Soldier(true, {0, 0, 0});
  KindProbe* samurai = own->gameObject().AddComponent<KindProbe>();
  // A second probe on the same object tells the two ways of delivery apart: a message sent to the
  // whole object would raise its count too, while a call through playerSamuraiView does not.
  KindProbe* other = own->gameObject().AddComponent<KindProbe>();
  own->playerAnimEvent->playerSamuraiView = samurai;
  Swing(*own);
  EXPECT_EQ(samurai->katana, 1);
  EXPECT_EQ(samurai->axe, 0);
  EXPECT_EQ(other->katana, 0);
  // A kind without the forwarded operation is a template fault: one log line, nothing else.
  zen::Log::SetEcho(false);
  own->playerAnimEvent->playerShieldView = samurai;
  own->anim->gameObject().SendMessage("SetShieldToHand");
  zen::Log::SetEcho(true);
  EXPECT_TRUE(zen::Log::Contains("no operation 'SetShieldToHand'"));
  // Events of kinds the unit lacks do nothing.
  own->anim->gameObject().SendMessage("ShootBow");
  own->anim->gameObject().SendMessage("ReadyBombCarrier");
}

TEST_F(Hits, TheForwardTriggerEngagesOneLivingEnemyOnceInTheUnitsLife) {
  PlayerView* own = Soldier(true, {0, 0, 0});
  PlayerView* mate = Soldier(true, {1, 0, 0});
  PlayerView* dead = Soldier(false, {0, 0, 2});
  PlayerView* first = Soldier(false, {1, 0, 2});
  PlayerView* later = Soldier(false, {2, 0, 2});
  dead->Dead();
  zen::GameObject* ahead = zen::GameObject::Create("Forward", &own->transform());
  auto* fwd = ahead->AddComponent<FwdCollisionCheckerView>();
  fwd->playerView = own;
  fwd->attackIntervalUpdate = 0.4f;
  auto touch = [&](PlayerView& v) { fwd->OnTriggerEnter(*Body(v).GetComponent<zen::Collider>()); };
  // A mate, the unit itself and a dead enemy are all refused, and none of them may use up the
  // single engagement, which firstTime records.
  touch(*mate);
  touch(*own);
  touch(*dead);
  EXPECT_FALSE(fwd->firstTime);
  EXPECT_FALSE(own->engagedWith);
  touch(*first);
  EXPECT_TRUE(fwd->firstTime);
  EXPECT_EQ(own->engagedWith.get(), first);
  EXPECT_FLOAT_EQ(own->currentAttackInterval, 0.4f);
  first->Dead();
  // With the reference cleared and a living enemy in front, firstTime is all that can prevent a
  // new engagement.
  own->engagedWith = nullptr;
  touch(*later);
  EXPECT_FALSE(own->engagedWith) << "never engages again, also after its enemy died";
}

TEST(BombCarrierStick, TheBombSnapsToItsParentsOriginThenFollowsTheNewParent) {
  zen::World w;
  zen::GameObject* idle = zen::GameObject::Create("Idle");
  idle->transform().SetPosition({1, 2, 3});
  zen::GameObject* onHit = zen::GameObject::Create("OnHit");
  onHit->transform().SetPosition({5, 0, 0});
  zen::GameObject* bomb = zen::GameObject::Create("Bomb", &idle->transform());
  // The bomb starts at (1.4, 2, 3) in the world. The move drops its local offset, leaving it at
  // the old parent's origin (1, 2, 3), and keeps that world position under the new parent. When
  // that parent moves 1 along x, the bomb goes to (2, 2, 3).
  bomb->transform().SetLocalPosition({0.4f, 0, 0});
  PlayerAnimEvent::MoveToParent(bomb->transform(), &onHit->transform());
  EXPECT_EQ(bomb->transform().parent(), &onHit->transform());
  EXPECT_LT((bomb->transform().position() - zen::Vec3{1, 2, 3}).Length(), 1e-5f);
  onHit->transform().SetPosition({6, 0, 0});
  EXPECT_LT((bomb->transform().position() - zen::Vec3{2, 2, 3}).Length(), 1e-5f);
}

}  // namespace
}  // namespace battle_test
