/*
 * Carries a spear from the hand through its flight to its end. OnEnable leaves it kinematic and
 * deaf to contacts, Shoot releases it with an impulse, and OnTriggerEnter then decides between a
 * katana, a body or shield, the ground and an enemy. isShootingNow is true only in flight and
 * gates both the pitching in Update and the contacts, so every way out of flight clears it. Both
 * endings, stuck and blocked, arm the return to the pool.
 */
#include "battle/spear_view.h"

#include <cmath>

#include "battle/hit_collider.h"
#include "battle/player_view.h"
#include "battle/projectile_pool.h"
#include "battle/stuck_missile_look.h"
#include "core/layers.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/messages.h"
#include "platform/scene/transform.h"

void SpearView::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnTriggerEnter", &SpearView::OnTriggerEnter);
}

void SpearView::Awake() {
  if (!rigBody) rigBody = GetComponent<zen::Rigidbody>();
}

void SpearView::OnEnable() {
  isShootingNow = isBlocked = false;
  playerView = nullptr;
  if (zen::Rigidbody* rb = rigBody.get()) {
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
  }
  if (auto* box = GetComponent<zen::BoxCollider>()) {
    box->SetEnabled(true);
    box->SetListensWhile([this] { return isShootingNow; });
  }
}

void SpearView::Shoot(PlayerView& thrower) {
  zen::Log::Info("shoot");
  playerView = &thrower;
  const zen::Vec3 along = transform().forward();
  transform().SetParent(nullptr, true);
  if (zen::Rigidbody* rb = rigBody.get()) {
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
    // The throw alone counts, not the motion of the hand that carried the spear.
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
    // An impulse changes speed by force / mass: with the default 3, a body of 0.2 kg would leave
    // at 15 m/s.
    rb->AddForce(along * force, zen::ForceMode::Impulse);
  }
  isShootingNow = true;
  isBlocked = false;
  isDirection = thrower.self;
}

void SpearView::Update() {
  if (!isShootingNow || !isDirection) return;
  const zen::Rigidbody* rb = rigBody.get();
  if (!rb) return;
  const zen::Vec3 v = rb->velocity();
  // Radians to degrees, then scaled by angleSpeed: rising at v.y = 5, v.z = 5 is 45 degrees, which
  // the default 0.5 turns into a pitch of 22.5.
  angle = std::atan2(v.y, v.z) * 57.29578f * angleSpeed;
  transform().SetRotation(zen::Quat::AngleAxis(angle, transform().right() * -1.f));
}

// Parenting to the struck collider with the world pose kept makes the spear move with it; the body
// must be kinematic or physics would pull it away from that parent.
void SpearView::StickTo(zen::Collider& c) {
  transform().SetParent(&c.transform(), true);
  if (zen::Rigidbody* rb = rigBody.get()) rb->SetKinematic(true);
  if (auto* box = GetComponent<zen::BoxCollider>()) box->SetEnabled(false);
  isShootingNow = false;
  if (auto* back = GetComponent<PoolReturn>()) back->Arm(STUCK_SECONDS);
  if (auto* look = GetComponent<StuckMissileLook>()) {
    // The disabled box still gives its centre, which serves as the tip; without a box the spear's
    // own origin is used.
    const auto* box = GetComponent<zen::BoxCollider>();
    look->Stuck(c, transform().TransformPoint(box ? box->center() : zen::Vec3{}));
  }
}

void SpearView::OnTriggerEnter(zen::Collider& c) {
  zen::GameObject& other = c.gameObject();
  // Only a spear in flight strikes: one that stuck, or was turned aside, hurts nobody it touches.
  const bool flying = isShootingNow;
  // The katana comes before the unit checks, so a blocked spear never reaches the damage below.
  if (other.CompareTag(Layers::KATANA_TAG) && isShootingNow) {
    isShootingNow = false;
    isBlocked = true;
    transform().SetParent(nullptr, true);
    if (zen::Rigidbody* rb = rigBody.get()) {
      rb->SetKinematic(true);
      rb->AddExplosionForce(10, other.transform().position(), 5);
    }
    zen::Log::Infof("KATANA HIT by: %s", name().c_str());
    if (auto* back = GetComponent<PoolReturn>()) back->Arm(BLOCKED_SECONDS);
    return;
  }
  HitCollider* hc = HitCollider::Of(other);
  PlayerView* thrower = playerView.get();
  PlayerView* u = hc ? hc->playerView.get() : nullptr;
  // The thrower's own body never stops its spear: turned round to an enemy behind it, a thrower
  // caught its own spear in its body half a metre from the hand.
  if (thrower && (u == thrower || other.GetComponentInParent<PlayerView>() == thrower)) return;
  const bool strikes =
      flying && u && thrower && u != thrower && HitCollider::AreEnemies(*thrower, *u) && !isBlocked;
  // An ally's body, for instance, gives strikes = false on the PLAYER layer: the spear sticks
  // there and nobody is hurt. On other layers a contact without an enemy is ignored and the flight
  // goes on.
  if (!strikes && flying &&
      (other.layer() == Layers::PLAYER || other.layer() == Layers::SHIELD ||
       other.layer() == Layers::GROUND)) {
    StickTo(c);
    return;
  }
  if (!strikes) return;
  thrower->ResetHitting();
  // Sticking comes before Fall, so the bone nearest the tip is picked while the body still has the
  // pose it was struck in.
  StickTo(c);
  u->Fall(HitCollider::KnockBackDirection(*thrower, *u, 0.1f, 1), FORCE);
  u->ReduceLife(DAMAGE);
}

void SpearView::Deactive() { ProjectilePool::Return(gameObject()); }
