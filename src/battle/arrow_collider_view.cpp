/*
 * Flies an arrow along a computed arc and settles what it meets. Shoot picks an aim point and
 * hands it to ShootAt, which detaches the arrow and starts the arc; FixedUpdate then moves it
 * until a contact stops it or EndOfArc turns it into a falling body. Contacts reach OnTriggerEnter
 * from the physics or from ShootAt's own overlap test. The flags shoted, dead and isBlocked decide
 * whether a contact counts, so they are set before the calls that read them, and OnEnable resets
 * them for the next use.
 */
#include "battle/arrow_collider_view.h"

#include <algorithm>
#include <vector>

#include "battle/air_target.h"
#include "battle/hit_collider.h"
#include "battle/kinematic_velocity.h"
#include "battle/player_view.h"
#include "battle/projectile_pool.h"
#include "battle/stuck_missile_look.h"
#include "core/controller.h"
#include "core/layers.h"
#include "levels/player_controller.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/puppet/puppet.h"
#include "platform/render/trail_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/messages.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/tween/tweens.h"
#include "services/sound_manager.h"

void ArrowColliderView::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnTriggerEnter", &ArrowColliderView::OnTriggerEnter);
}

void ArrowColliderView::Awake() {
  if (!velocity) velocity = GetComponent<KinematicVelocity>();
  if (!trailRenderer) trailRenderer = GetComponent<zen::TrailRenderer>();
  if (!boxCollider) boxCollider = GetComponent<zen::BoxCollider>();
}

zen::Rigidbody* ArrowColliderView::Body() { return GetComponent<zen::Rigidbody>(); }

void ArrowColliderView::OnEnable() {
  isShooted = shoted = dead = isBlocked = flying_ = false;
  playerView = nullptr;
  if (zen::Rigidbody* rb = Body()) {
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
  }
  if (zen::BoxCollider* box = boxCollider.get()) {
    // A hit on a body switches the box off, so a reused arrow has to switch it on again.
    box->SetEnabled(true);
    // Nothing but a katana matters before the shot, and nothing at all once the arrow is spent.
    box->SetListensWhile([this] { return shoted && !dead; });
  }
  if (zen::TrailRenderer* trail = trailRenderer.get()) {
    trail->Clear();
    trail->SetEnabled(false);
  }
}

void ArrowColliderView::Shoot(PlayerView& shooter) {
  if (dead) return;
  // For the player's balloon arrows the jitter shrinks to 0.35 × 0.4 = 0.14 m sideways and 0.3 ×
  // 0.4 = 0.12 m up or down.
  const float k = isBalloonArrow && shooter.self ? BALLOON_SPREAD : 1;
  const float x = zen::Random::Range(-SPREAD_SIDEWAYS, SPREAD_SIDEWAYS) * k;
  const float y = zen::Random::Range(-SPREAD_UP, SPREAD_UP) * k;
  PlayerView* enemy = shooter.engagedWith.get();
  if (!enemy) {
    // With nobody engaged the arrow goes 10 m along the character's facing, and the jitter is not
    // applied.
    ShootAt(shooter, transform().position() + shooter.animatedCharacter().forward() * 10);
    return;
  }
  // The flight time depends on where the enemy is led to: twice round is near enough.
  const zen::Vec3 from = transform().position();
  zen::Vec3 target = LeadPoint(shooter, *enemy, FLIGHT_SECONDS);
  for (int i = 0; i < 2; ++i) target = LeadPoint(shooter, *enemy, FlightSeconds(from, target));
  zen::Vec3 across = zen::Cross(zen::Vec3::Up(), target - from);
  across.y = 0;
  // A target straight above or below gives no sideways direction; the world x axis stands in, so a
  // zero vector is never normalized.
  across = across.SqrLength() > 1e-6f ? across.Normalized() : zen::Vec3{1, 0, 0};
  ShootAt(shooter, target + across * x + zen::Vec3{0, y, 0});
}

float ArrowColliderView::FlightSeconds(const zen::Vec3& from, const zen::Vec3& to) {
  zen::Vec3 d = to - from;
  d.y = 0;
  // Only horizontal distance counts: 6 m takes 0.5 s, 1 m would take 0.08 s and is raised to 0.2
  // s, and 20 m is held at 1 s.
  return std::clamp(FLIGHT_SECONDS * d.Length() / FULL_FLIGHT, SHORTEST_FLIGHT_SECONDS, FLIGHT_SECONDS);
}

zen::Vec3 ArrowColliderView::LeadPoint(const PlayerView& shooter, const PlayerView& enemy, float seconds) {
  zen::Vec3 at = enemy.animatedCharacter().position();
  if (zen::RaycastHit ground;
      zen::Physics::Raycast(at + zen::Vec3{0, 0.5f, 0}, zen::Vec3{0, -1, 0}, ground, 50, 1 << Layers::GROUND))
    at.y = std::min(at.y, ground.point.y);
  // Used when the unit has no body or no capsule; the aim is then 1.8 × 0.6 = 1.08 m above the
  // ground point.
  float height = 1.8f;
  if (const zen::Rigidbody* body = enemy.rb.get())
    if (const auto* capsule = body->GetComponent<zen::CapsuleCollider>()) height = capsule->height();
  zen::Vec3 lead{};
  if (const zen::NavMeshAgent* agent = enemy.agent.get();
      agent && agent->enabled() && enemy.isToMove && !enemy.isDead) {
    lead = agent->velocity() * seconds;
    lead.y = 0;
  }
  zen::Vec3 toShooter = shooter.animatedCharacter().position() - at;
  toShooter.y = 0;
  if (const float d = toShooter.Length(); d > 1e-3f) {
    const zen::Vec3 dir = toShooter / d;
    // Only the approaching part of the lead is cut; sideways movement stays, and a retreat gives a
    // negative closing that passes unchanged. An enemy 5 m away coming on at 4 m/s for 1 s has
    // closing 4 and room 3, so 1 m is taken off and the aim stays 2 m from the shooter. Inside 2
    // m, room is 0 and the whole approach is dropped.
    const float closing = zen::Dot(lead, dir), room = std::max(0.f, d - LEAD_CLOSEST);
    if (closing > room) lead -= dir * (closing - room);
  }
  return at + lead + zen::Vec3{0, height * CHEST, 0};
}

void ArrowColliderView::ShootAt(PlayerView& shooter, const zen::Vec3& aimPoint) {
  if (dead) return;
  // Must be set before the overlap test below, because OnTriggerEnter ignores shields and bodies
  // while it is false.
  shoted = true;
  isBlocked = false;
  zen::TrailRenderer* trail = trailRenderer.get();
  if (Controller* hub = Controller::self.get(); hub && trail) {
    if (PlayerController* players = hub->playerController.get())
      trail->colorGradient = shooter.self ? players->selfColor : players->opponentColor;
  }
  if (trail) {
    trail->Clear();
    trail->SetEnabled(true);
  }
  isShooted = true;
  playerView = &shooter;
  // Leaves the bow with its world pose kept, so the archer's movement no longer carries the arrow
  // and from_ is a fixed starting point.
  transform().SetParent(nullptr, true);

  from_ = transform().position();
  to_ = aimPoint;
  flightTime_ = 0;
  flightSeconds_ = FlightSeconds(from_, to_);
  flying_ = true;
  if (KinematicVelocity* v = velocity.get()) v->oldpos = v->newpos = from_;
  // A trigger that starts listening does not hear what it already touches: an enemy standing at
  // the bow is met here.
  static std::vector<zen::Collider*> touching;
  if (touching.capacity() < 64) touching.reserve(64);
  constexpr int kBodies =
      (1 << Layers::PLAYER) | (1 << Layers::RAGDOLL) | (1 << Layers::SHIELD) | (1 << Layers::CORPSE);
  const zen::Vec3 tip = transform().TransformPoint(boxCollider ? boxCollider->center() : zen::Vec3{});
  // Makes the path zero long for the contacts handed over below, so ShieldOnPath returns null for
  // them; a shield already touched is met through the overlap list instead.
  lastTip_ = Tip();
  const int n = zen::Physics::OverlapSphereNonAlloc(tip, 0.2f, touching, kBodies,
                                                    zen::QueryTriggerInteraction::Collide);
  // One shield or body uses the arrow up, and a katana blocks it, so the remaining colliders are
  // then skipped.
  for (int i = 0; i < n && !dead && !isBlocked; ++i)
    if (touching[size_t(i)]) OnTriggerEnter(*touching[size_t(i)]);
}

zen::Vec3 ArrowColliderView::Tip() const {
  const zen::BoxCollider* box = boxCollider.get();
  // The box's far end along local z, the axis LateUpdate turns along the flight; without a box the
  // arrow's origin serves.
  return transform().TransformPoint(box ? box->center() + zen::Vec3{0, 0, box->size().z * 0.5f}
                                        : zen::Vec3{});
}

zen::Collider* ArrowColliderView::ShieldOnPath() const {
  const zen::Vec3 tip = Tip(), path = tip - lastTip_;
  const float length = path.Length();
  // Too short a path has no usable direction to divide out, and nothing can have been crossed on
  // it.
  if (length < 1e-4f) return nullptr;
  zen::RaycastHit hit;
  if (!zen::Physics::Raycast(lastTip_, path / length, hit, length, 1 << Layers::SHIELD,
                             zen::QueryTriggerInteraction::Collide))
    return nullptr;
  return hit.collider;
}

void ArrowColliderView::FixedUpdate() {
  if (!flying_) return;
  // Taken before the move, so that a contact reported after this step can look back over the whole
  // stretch just flown.
  lastTip_ = Tip();
  flightTime_ += zen::Time::fixedDeltaTime();
  // Held at 1 so that the last step lands exactly on to_ however the step length divides the
  // flight time.
  const float t = flightTime_ >= flightSeconds_ ? 1 : flightTime_ / flightSeconds_;
  // One hop: the straight line raised by a parabola that peaks half way, lower on a shorter flight.
  const float hop = JUMP_POWER * flightSeconds_ / FLIGHT_SECONDS;
  // The factor 4t(1 - t) is 0 at both ends and 1 at t = 0.5: a full flight rises 1 m above the
  // line, a 0.5 s flight 0.5 m.
  const zen::Vec3 p = from_ + (to_ - from_) * t + zen::Vec3{0, hop * 4 * t * (1 - t), 0};
  transform().SetPosition(p);
  if (t >= 1) EndOfArc();
}

void ArrowColliderView::EndOfArc() {
  flying_ = false;
  DeadArrow();
  // The arc's slope at t = 1, where the parabola's derivative is -4 × hop, so the arrow leaves the
  // arc without a kink. A level 12 m shot ends going down 4 for every 12 forward.
  const zen::Vec3 along =
      (to_ - from_ + zen::Vec3{0, -4 * JUMP_POWER * flightSeconds_ / FLIGHT_SECONDS, 0}).Normalized();
  if (zen::Rigidbody* rb = Body()) {
    // A kinematic body does not respond to forces, so this has to come before the impulse.
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
    rb->SetVelocity({});
    if (zen::BoxCollider* box = boxCollider.get()) box->SetTrigger(true);
    rb->AddForce(along * SPENT_IMPULSE, zen::ForceMode::Impulse);
  }
  if (auto* back = GetComponent<PoolReturn>()) back->Arm(SPENT_SECONDS);
}

void ArrowColliderView::LateUpdate() {
  if (!isShooted || dead) return;
  const KinematicVelocity* v = velocity.get();
  // A zero velocity has no direction to look along, so the arrow keeps its last facing.
  if (v && v->velocity.SqrLength() > 0) transform().SetRotation(zen::Quat::LookRotation(v->velocity));
}

void ArrowColliderView::DeadArrow() {
  dead = true;
  if (zen::TrailRenderer* trail = trailRenderer.get()) trail->SetEnabled(false);
}

void ArrowColliderView::OnTriggerEnter(zen::Collider& c) {
  zen::GameObject& other = c.gameObject();
  if (other.CompareTag(Layers::KATANA_TAG)) {
    // Later unit hits are refused because of this flag, though a shield can still catch the arrow.
    isBlocked = true;
    transform().SetParent(nullptr, true);
    if (zen::Rigidbody* rb = Body()) {
      rb->SetKinematic(true);
      rb->SetUseGravity(true);
      rb->AddExplosionForce(10, other.transform().position(), 5);
    }
    zen::Log::Infof("KATANA HIT by: %s", name().c_str());
    return;  // the arc goes on, harmless
  }
  if (!shoted || dead) return;
  if (other.layer() == Layers::SHIELD) {
    // Set before Stick, which ties no balloon to a blocked arrow.
    isBlocked = true;
    Stick(other.transform());
    DeadArrow();
    return;
  }
  HitCollider* hc = HitCollider::Of(other);
  PlayerView* shooter = playerView.get();
  PlayerView* u = hc ? hc->playerView.get() : nullptr;
  // Scenery, the shooter and allies end here without changing the arrow, which flies on through
  // them.
  if (!u || !shooter || u == shooter || !HitCollider::AreEnemies(*shooter, *u) || isBlocked || dead) return;
  // A shield held close before the body is met in the same physics step as the body: the shield
  // the arrow's path crossed takes it.
  if (zen::Collider* shield = ShieldOnPath()) {
    isBlocked = true;
    Stick(shield->transform());
    DeadArrow();
    return;
  }

  // Marked spent first, so that another contact in the same step cannot hurt a second unit.
  DeadArrow();
  u->Fall();
  if (SoundManager* sound = SoundManager::Instance.get())
    sound->PlaySound(u->source.get(), sound->hitByArrowClip);
  if (zen::BoxCollider* box = boxCollider.get()) box->SetEnabled(false);
  u->Fall(HitCollider::KnockBackDirection(*shooter, *u, 0.1f, 1), FORCE);
  // Damage has to come before Stick, which reads isDead to decide whether the balloon lifts the
  // body.
  u->ReduceLife(isBalloonArrow ? BALLOON_DAMAGE : DAMAGE);
  Stick(other.transform());
  if (auto* look = GetComponent<StuckMissileLook>()) look->Stuck(c, Tip());
}

void ArrowColliderView::Stick(zen::Transform& t) {
  // Without this FixedUpdate would go on placing the arrow on its arc and pull it off what it
  // struck.
  flying_ = false;
  zen::Tweens::Kill(this);
  transform().SetParent(&t, true);
  if (auto* back = GetComponent<PoolReturn>()) back->Arm(SPENT_SECONDS);

  if (!isBalloonArrow) return;
  PlayerView* u = t.gameObject().GetComponentInParent<PlayerView>();
  PlayerView* shooter = playerView.get();
  if (!u || !shooter || u == shooter || !HitCollider::AreEnemies(*u, *shooter) || isBlocked) return;
  zen::GameObject* prefab = ballonObjPrefab.get();
  zen::Puppet* puppet = u->puppet.get();
  if (!prefab || !puppet || puppet->muscleCount() == 0) return;
  zen::Transform* rootMuscle = puppet->muscles()[0].transform.get();
  if (!rootMuscle) return;
  zen::GameObject* balloon = ProjectilePool::Take(*prefab);
  balloon->transform().SetParent(rootMuscle, false);
  balloon->transform().SetLocalPosition({});
  balloon->transform().SetLocalRotation(zen::Quat{});
  // Starts at nothing and swells to half size over one second.
  balloon->transform().SetLocalScale({0, 0, 0});
  balloon->SetActive(true);
  zen::Tweens::Scale(&balloon->transform(), zen::Vec3{0.5f, 0.5f, 0.5f}, 1).SetEase(zen::Ease::Linear);
  zen::Log::Infof("before flying called! : %s    isdead: %s", u->name().c_str(),
                  u->isDead ? "True" : "False");
  if (!u->isDead) return;  // a living unit keeps the balloon on its body
  zen::Log::Infof("after flying called! : %s    isdead: %s", u->name().c_str(), u->isDead ? "True" : "False");
  // Fly ignores an immune unit or one already being lifted; the balloon then simply stays on the
  // root muscle.
  if (AirTarget* air = u->airTarget.get()) air->Fly(u, balloon->transform());
}
