/*
 * Drives a mounted unit each frame by its distance to the engaged enemy: it runs from afar,
 * charges inside minDistanceToAttack, and within minDistanceToHit strikes at random intervals. The
 * first strike of an approach also sets the boar's Hit clip going, whose events return through
 * AnimationEvents to land the blow in BoarRiderView::HitNow and to end the clip. Speed, agent and
 * isHitting live on the shared PlayerView. The two views are tied by isHitForceNow: a strike opens
 * it, a landed blow closes it, and the clip's end opens it again.
 */
#include "battle/player_boar_rider_view.h"

#include "battle/battle_controller.h"
#include "battle/hit_collider.h"
#include "battle/player_view.h"
#include "battle/weapon_trigger.h"
#include "core/controller.h"
#include "levels/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/puppet/puppet.h"
#include "platform/render/particle_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/messages.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/tween/tweens.h"
#include "util/game_behaviour.h"

namespace {
constexpr float FACE_TIME = 0.3f;
}  // namespace

// ---- The rider -------------------------------------------------------------------------------

void PlayerBoarRiderView::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnDead", &PlayerBoarRiderView::OnDead);
}

// The victory subscription is held for this object, so OnDisable has to remove the same pair.
void PlayerBoarRiderView::OnEnable() {
  if (!playerView) playerView = GetComponent<PlayerView>();
  BattleController::OnVictory.Add(this, &PlayerBoarRiderView::HandleVictory);
}

void PlayerBoarRiderView::OnDisable() {
  BattleController::OnVictory.Remove(this, &PlayerBoarRiderView::HandleVictory);
}

void PlayerBoarRiderView::Start() {
  if (PlayerView* v = playerView.get()) v->movementSpeed = RUN_SPEED;
}

// Skips a missing or disabled animator, so callers can set a parameter every frame without
// checking.
void PlayerBoarRiderView::SetBoar(const char* parameter, bool on) {
  if (zen::Animator* a = boarAnim.get(); a && a->enabled()) a->SetBool(parameter, on);
}

// Turns the rider towards where the enemy stood when the turn began. An enemy that moves meanwhile
// is followed by the next turn, 0.3 s later at the earliest.
void PlayerBoarRiderView::Face(PlayerView& v, PlayerView& enemy) {
  zen::Transform* own = v.targetRoot();
  // One turn at a time: a new tween every frame of the charge would cost more than it turns.
  if (zen::Tweens::IsTweening(own)) return;
  // The completion callback keeps this raw pointer, which is why the tween is linked to the enemy.
  PlayerView* e = &enemy;
  zen::Tweens::Rotate(own, GameBehaviour::LookAt(own->position(), enemy.targetRoot()->position()), FACE_TIME)
      .SetLink(e)
      .OnComplete([e] { zen::Log::Infof("hit to next %s", e->name().c_str()); });
}

// The stopping and death steps come before the enemy is looked at, so a rider without a target
// still halts its boar. With the default distances, an enemy 6 away is run at with speed 4.5, one
// 3 away is charged at 11 and one 1.5 away is struck.
void PlayerBoarRiderView::Update() {
  PlayerView* v = playerView.get();
  if (!v) return;
  zen::NavMeshAgent* agent = v->agent.get();
  zen::ParticleSystem* dust = boarRunParticke.get();
  if (isRun && !v->isDead) v->isToMove = true;
  // The agent's state decides the boar's run: whoever switches the agent off, the clip and the
  // dust stop at the next update.
  if (agent && !agent->enabled()) {
    SetBoar("Run", false);
    if (dust && dust->isPlaying()) dust->Stop();
  }
  // Repeated every frame while dead, so an agent switched on again after OnDead does not carry the
  // corpse along.
  if (v->isDead) {
    if (agent && agent->enabled()) agent->SetEnabled(false);
    SetBoar("Run", false);
    if (dust && dust->isPlaying()) dust->Stop();
    return;
  }
  PlayerView* enemy = v->engagedWith.get();
  if (!enemy || enemy->isDead || !v->isToAttack || !v->weaponHoldingPosition) return;
  const float d = zen::Distance(enemy->targetRoot()->position(), v->targetRoot()->position());
  if (d <= minDistanceToAttack) {
    ChargeStep(*v, *enemy);
    return;
  }
  v->movementSpeed = RUN_SPEED;
  // During a swing the agent is not switched back on, even if the enemy has got beyond the charge
  // distance.
  if (v->isHitting) return;
  if (agent && !agent->enabled()) agent->SetEnabled(true);
  v->RotateToOpponent();
  v->UpdateDestination(enemy->targetRoot()->position());
  if (zen::Animator* a = v->anim.get()) a->SetBool(v->WalkHash, true);
  SetBoar("Run", true);
  // A run from beyond minDistanceToAttack re-arms the boar, whose strike ChargeStep starts once
  // per approach.
  isAttuckHit = false;
  if (dust && !dust->isPlaying()) dust->Play();
  // A full dt means no wait: the first strike falls as soon as the rider is within reach.
  dt = 1;
}

void PlayerBoarRiderView::ChargeStep(PlayerView& v, PlayerView& enemy) {
  Face(v, enemy);
  const float d = zen::Distance(enemy.targetRoot()->position(), v.targetRoot()->position());
  if (d > minDistanceToHit) {
    // The last stretch at the charge's speed, on towards where the run was going.
    v.movementSpeed = attackForce;
    // A strike leaves the agent off: an enemy that ends up out of the strike's reach but inside the
    // charge's distance is run at again, or the rider would stand short of it for good.
    zen::NavMeshAgent* agent = v.agent.get();
    if (agent && !agent->enabled() && !v.isHitting) {
      agent->SetEnabled(true);
      v.UpdateDestination(enemy.targetRoot()->position());
      if (zen::Animator* a = v.anim.get()) a->SetBool(v.WalkHash, true);
      // Update has just cleared the boar's run because the agent was off, so it must be set again
      // here.
      SetBoar("Run", true);
    }
    return;
  }
  if (zen::Animator* a = v.anim.get()) a->SetBool(v.WalkHash, false);
  // dt is the share of the attack interval already waited. With an interval of 4 s, a frame of
  // 0.02 s adds 0.005, so the next strike is due after about 200 frames. It grows only within
  // reach; time spent closing in again does not count.
  if (dt < 1) {
    dt += zen::Time::deltaTime() / v.currentAttackInterval;
    return;
  }
  if (zen::NavMeshAgent* agent = v.agent.get(); agent && agent->enabled()) agent->SetEnabled(false);
  v.movementSpeed = RUN_SPEED;
  // Later strikes of the same approach swing the rider's weapon alone.
  if (!isAttuckHit) {
    isAttuckHit = true;
    SetBoar("Run", false);
    SetBoar("Hit", true);
    if (BoarRiderView* b = boarRiderView.get()) b->isHitForceNow = true;
  }
  Face(v, enemy);
  v.isHitting = true;
  // PlayerPuppetBehaviour::Fall disables this animator until recovery. A swing due meanwhile is
  // skipped, but the interval below starts over all the same.
  if (zen::Animator* weapon = v.holder1Animator.get(); weapon && weapon->enabled()) {
    weapon->SetInteger(v.AttackIndexHash, SWING_INDEX);
    weapon->SetTrigger(v.AttackHash);
  }
  dt = 0;
  v.currentAttackInterval = zen::Random::Range(minTimeToAttack, maxTimeToAttack);
}

// Each step tests its own reference, so a rider lacking one part still has the others shut down.
void PlayerBoarRiderView::OnDead() {
  PlayerView* v = playerView.get();
  if (v)
    if (zen::NavMeshAgent* agent = v->agent.get()) agent->SetEnabled(false);
  SetBoar("Run", false);
  if (v)
    if (zen::Animator* weapon = v->holder1Animator.get()) weapon->SetTrigger("Dead");
  if (zen::Animator* a = boarAnim.get()) a->SetTrigger("Die");
  // The boar is left behind as an object of its own.
  if (zen::GameObject* b = boar.get()) b->transform().SetParent(nullptr, true);
  for (auto& h : holderList)
    if (h) h->SetActive(false);
  if (zen::ParticleSystem* dust = boarRunParticke.get()) dust->Stop();
}

// Halts the rider and puts its puppet in Active mode, the one in which
// PlayerPuppetBehaviour::Stick draws the character after its body.
void PlayerBoarRiderView::HandleVictory() {
  PlayerView* v = playerView.get();
  if (!v) return;
  if (zen::NavMeshAgent* agent = v->agent.get()) agent->SetEnabled(false);
  if (zen::Puppet* p = v->puppet.get()) p->SetMode(zen::Puppet::Mode::Active);
}

// ---- The boar --------------------------------------------------------------------------------

void BoarRiderView::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnTriggerEnter", &BoarRiderView::OnTriggerEnter);
}

// The collider is given a predicate rather than a value, so it follows isHitForceNow without being
// told of each change.
void BoarRiderView::OnEnable() {
  if (auto* c = GetComponent<zen::Collider>()) c->SetListensWhile([this] { return isHitForceNow; });
}

// Goes by distance from the rider, not by what the boar touched, so one strike can throw several
// units.
void BoarRiderView::HitNow() {
  PlayerView* rider = playerView.get();
  Controller* hub = Controller::self.get();
  PlayerController* players = hub ? hub->playerController.get() : nullptr;
  if (!rider || !players) return;
  // Units the strike kills leave the list while it runs: it walks a copy.
  static std::vector<zen::Ref<PlayerView>> struck;
  struck.assign(players->opponentPlayerViews.begin(), players->opponentPlayerViews.end());
  const zen::Vec3 here = rider->animatedCharacter().position();
  for (const auto& r : struck) {
    PlayerView* e = r.get();
    if (!e || zen::Distance(e->animatedCharacter().position(), here) > HIT_RADIUS) continue;
    zen::Log::Infof("hiti to %s", e->name().c_str());
    // Closed by the first unit hit, so touches start no further strike until BoarAttackDone. A
    // strike that reaches nobody leaves the flag as it was.
    isHitForceNow = false;
    zen::Vec3 dir = (e->animatedCharacter().position() - here).Normalized();
    // Set after normalizing, so the throw always points upwards: an enemy level with the rider
    // along x, with a draw of 0.5, gives (1, 0.5, 0).
    dir.y = zen::Random::Range(0.1f, 1.f);
    e->Fall(dir, FORCE);
    if (zen::NavMeshAgent* agent = rider->agent.get()) agent->SetEnabled(false);
    e->ReduceLife(DAMAGE);
  }
  // Drops the references but keeps the static list's storage for the next strike.
  struck.clear();
}

// Resolves the touched object to its unit, by body part first and by weapon second. A touch starts
// the strike clip and does no harm itself; that is left to HitNow at the clip's event.
void BoarRiderView::OnTriggerEnter(zen::Collider& c) {
  zen::GameObject& other = c.gameObject();
  PlayerView* found = nullptr;
  if (HitCollider* hc = HitCollider::Of(other)) found = hc->playerView.get();
  if (!found)
    if (auto* w = other.GetComponent<WeaponTrigger>()) found = w->playerView.get();
  if (found) oponentPlayerView = found;
  zen::Log::Infof("kdjf %s", other.name().c_str());
  PlayerView* rider = playerView.get();
  PlayerView* o = oponentPlayerView.get();
  if (!o || !rider || o == rider || !HitCollider::AreEnemies(*o, *rider) || !rider->isToAttack ||
      !isHitForceNow)
    return;
  if (PlayerBoarRiderView* r = playerBoarRiderView.get())
    if (zen::Animator* a = r->boarAnim.get()) a->SetBool("Hit", true);
  rider->movementSpeed = PlayerBoarRiderView::RUN_SPEED;
}

// ---- The boar's clip events ------------------------------------------------------------------

void AnimationEvents::RegisterMessages(zen::MessageTable& t) {
  t.Add("BoarAttackStart", &AnimationEvents::BoarAttackStart);
  t.Add("HitNow", &AnimationEvents::HitNow);
  t.Add("BoarAttackDone", &AnimationEvents::BoarAttackDone);
}

void AnimationEvents::BoarAttackStart() {
  PlayerBoarRiderView* r = riderView.get();
  PlayerView* v = r ? r->playerView.get() : nullptr;
  if (!v) return;
  // Enabled before the trigger is set, so the swing plays even if the animator was off.
  if (zen::Animator* weapon = v->holder1Animator.get()) {
    weapon->SetEnabled(true);
    weapon->SetTrigger(v->AttackHash);
  }
}

void AnimationEvents::HitNow() {
  if (PlayerBoarRiderView* r = riderView.get())
    if (BoarRiderView* b = r->boarRiderView.get()) b->HitNow();
}

// Ends the clip and reopens the flag, so the next touch of an enemy can start another strike
// without waiting for ChargeStep.
void AnimationEvents::BoarAttackDone() {
  PlayerBoarRiderView* r = riderView.get();
  if (!r) return;
  if (zen::Animator* a = r->boarAnim.get()) a->SetBool("Hit", false);
  if (BoarRiderView* b = r->boarRiderView.get()) b->isHitForceNow = true;
}
