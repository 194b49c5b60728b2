/*
 * Moves a stone or flask from the hand into flight and on to its landing, block or burst. The base
 * class keeps the shared flags and the thrower; each OnTriggerEnter first offers the contact to
 * BlockedOrGrounded and asks EnemyHit for a victim only if it was not used up. A stone then flies
 * on through its victim, while a flask bursts and goes back to the pool at once. OnEnable clears
 * the state of the last throw, and derived versions must call the base one.
 */
#include "battle/stone_view.h"

#include "battle/hit_collider.h"
#include "battle/player_view.h"
#include "battle/projectile_pool.h"
#include "battle/ranged_equipment.h"
#include "core/controller.h"
#include "core/layers.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/messages.h"
#include "platform/scene/random.h"
#include "platform/scene/resources.h"
#include "platform/scene/transform.h"
#include "util/effect_controller.h"
#include "util/object_pool.h"

// Only empty references are looked up, so ones assigned beforehand are kept.
void ThrownMissile::Awake() {
  if (!rb) rb = GetComponent<zen::Rigidbody>();
  if (!meshCollider) meshCollider = GetComponent<zen::Collider>();
}

void ThrownMissile::OnEnable() {
  isGround = isShooted = isBlocked = false;
  playerView = nullptr;
  if (zen::Rigidbody* body = rb.get()) {
    body->SetKinematic(true);
    // Gravity has no effect while the body is kinematic; having it on already means Shoot and Drop
    // need only clear the kinematic flag.
    body->SetUseGravity(true);
  }
  if (zen::Collider* c = meshCollider.get()) {
    c->SetTrigger(true);
    // In the hand it meets nothing that matters; in flight until it lands.
    c->SetListensWhile([this] { return playerView && !isGround; });
  }
}

void ThrownMissile::Shoot(PlayerView& thrower) {
  // Setting the thrower is also what makes the collider start listening, through the condition
  // given in OnEnable.
  playerView = &thrower;
  transform().SetParent(nullptr, true);
  isShooted = true;
  isBlocked = false;
  if (zen::Rigidbody* body = rb.get()) {
    body->SetKinematic(false);
    // A body carried by the hand keeps the hand's motion when it is let go: the throw alone counts.
    body->SetVelocity({});
    body->SetAngularVelocity({});
    // The direction comes from the thrower's target root, not from the missile, so the hand's pose
    // at release does not bend the throw. The target root must exist here.
    body->AddForce(thrower.targetRoot()->forward() * THROW_IMPULSE, zen::ForceMode::Impulse);
  }
}

void ThrownMissile::Deactive() { ProjectilePool::Return(gameObject()); }

void ThrownMissile::Drop() {
  transform().SetParent(nullptr, true);
  // Marks the missile as landed although it was never thrown: contacts are no longer heard, so a
  // dropped missile hurts nobody.
  isGround = true;
  if (zen::Rigidbody* body = rb.get()) body->SetKinematic(false);
  if (zen::Collider* c = meshCollider.get()) c->SetTrigger(false);
  if (auto* back = GetComponent<PoolReturn>()) back->Arm(GROUNDED_SECONDS);
}

bool ThrownMissile::BlockedOrGrounded(zen::Collider& c) {
  zen::GameObject& other = c.gameObject();
  if (other.CompareTag(Layers::KATANA_TAG) && isShooted) {
    // isBlocked stops further damage but not listening, so a blocked missile can still meet the
    // ground below and arm its return again with GROUNDED_SECONDS.
    isBlocked = true;
    transform().SetParent(nullptr, true);
    if (zen::Rigidbody* body = rb.get()) {
      // The old flight is cancelled first, so the deflection depends on the new impulse alone; its
      // 10 along z gives a 2 kg body 5 m/s.
      body->SetVelocity({});
      body->SetAngularVelocity({});
      body->SetUseGravity(true);
      body->SetKinematic(false);
      body->AddForce({zen::Random::Range(-2.f, 2.1f), 0, 10}, zen::ForceMode::Impulse);
    }
    zen::Log::Infof("KATANA HIT by: %s", name().c_str());
    if (auto* back = GetComponent<PoolReturn>()) back->Arm(BLOCKED_SECONDS);
    return true;
  }
  if (other.layer() == Layers::GROUND && isShooted) {
    isGround = true;
    transform().SetParent(nullptr, true);
    // A fast missile is already inside the ground when it is met: it comes to lie on top of it.
    zen::RaycastHit hit;
    const zen::Vec3 p = transform().position();
    // The ray starts 3 above the missile and is 6 long, so it finds ground up to 3 below it. With
    // the missile at y = -0.4 and the ground at 0, it starts at 2.6, hits 0 and the missile is set
    // at 0.2. If nothing is hit, the missile stays where it is.
    if (zen::Physics::Raycast(p + zen::Vec3{0, 3, 0}, zen::Vec3{0, -1, 0}, hit, 6, 1 << Layers::GROUND,
                              zen::QueryTriggerInteraction::Ignore))
      transform().SetPosition({p.x, hit.point.y + 0.2f, p.z});
    if (zen::Rigidbody* body = rb.get()) {
      body->SetPosition(transform().position());
      // A fifth of the speed is left, so a missile landing at 10 m/s moves on at 2.
      body->SetVelocity(body->velocity() * 0.2f);
    }
    // It turns solid only after being lifted, so that it does not start out overlapping the
    // ground.
    if (zen::Collider* own = meshCollider.get()) own->SetTrigger(false);
    if (auto* back = GetComponent<PoolReturn>()) back->Arm(GROUNDED_SECONDS);
    return true;
  }
  return false;
}

PlayerView* ThrownMissile::EnemyHit(zen::Collider& c) const {
  HitCollider* hc = HitCollider::Of(c.gameObject());
  PlayerView* u = hc ? hc->playerView.get() : nullptr;
  PlayerView* thrower = playerView.get();
  // A non-null result therefore also guarantees a thrower, and the callers use playerView without
  // checking it again.
  if (!u || !thrower || u == thrower || !HitCollider::AreEnemies(*thrower, *u)) return nullptr;
  if (isGround || isBlocked) return nullptr;
  return u;
}

// ---- The stone ---------------------------------------------------------------------------------

void StoneView::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnTriggerEnter", &StoneView::OnTriggerEnter);
}

void StoneView::OnEnable() {
  ThrownMissile::OnEnable();
  // A reused stone must forget its earlier victims, or it would pass through them without harm.
  for (auto& r : hurt_) r = nullptr;
  hurtCount_ = 0;
}

void StoneView::OnTriggerEnter(zen::Collider& c) {
  if (BlockedOrGrounded(c)) return;
  PlayerView* u = EnemyHit(c);
  if (!u) return;
  // One stone hurts each enemy once, however many of its body parts it passes through.
  for (int i = 0; i < hurtCount_; ++i)
    if (hurt_[i] == u) return;
  if (hurtCount_ < MAX_HURT) hurt_[hurtCount_++] = u;
  PlayerView* thrower = playerView.get();
  thrower->ResetHitting();
  u->Fall(HitCollider::KnockBackDirection(*thrower, *u, 0.1f, 1), FORCE);
  u->ReduceLife(DAMAGE);
}

// ---- The flask ---------------------------------------------------------------------------------

void PoisonView::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnTriggerEnter", &PoisonView::OnTriggerEnter);
}

void PoisonView::OnEnable() {
  ThrownMissile::OnEnable();
  isBlast = false;
}

void PoisonView::OnTriggerEnter(zen::Collider& c) {
  if (BlockedOrGrounded(c)) return;
  // Blast sets this flag, so a second contact with the same flask does no further damage.
  if (isBlast) return;
  PlayerView* u = EnemyHit(c);
  if (!u) return;
  // Fetched before Blast, which gives the flask back to the pool; enabling it again would clear
  // playerView.
  PlayerView* thrower = playerView.get();
  Blast();
  thrower->ResetHitting();
  u->Fall(HitCollider::KnockBackDirection(*thrower, *u, 0.1f, 1), FORCE);
  u->ReduceLife(DAMAGE);
}

void PoisonView::Blast() {
  isBlast = true;
  zen::GameObject* cloud = nullptr;
  // Each link from the hub to the pool's first prefab may be absent; any gap leaves cloud null and
  // leads to the fallback. If the template does not load either, the flask is put away without a
  // cloud.
  if (Controller* hub = Controller::self.get())
    if (EffectController* effects = hub->effectController.get())
      if (ObjectPool* pool = effects->pool.get(); pool && pool->firstPrefab())
        cloud = pool->PoolFirstPrefab();
  // Without the game's effect pool (a test scene) the cloud comes from the missiles' pool.
  if (!cloud)
    if (zen::GameObject* tmpl = zen::Resources::Load(RangedEquipment::POISON_BLAST_PATH))
      cloud = ProjectilePool::Take(*tmpl);
  if (cloud) {
    // Placed before it is activated, so the cloud does not start at the spot where it was last
    // used.
    cloud->transform().SetPosition(transform().position());
    cloud->SetActive(true);
  }
  Deactive();
}
