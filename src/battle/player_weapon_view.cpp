/*
 * Runs a melee unit's approach and swing loop on top of PlayerView. While the unit fights, stands
 * recovered and has its weapon ready, Update either walks it towards engagedWith or, within
 * minDistanceToAttack, hands over to StrikeStep. There dt charges from 0 to 1 and a full charge
 * releases a swing. PlayerView supplies the target, the agent and the hitting window, so nothing
 * happens here until it has found a living enemy.
 */
#include "battle/player_weapon_view.h"

#include "battle/player_puppet_behaviour.h"
#include "battle/player_view.h"
#include "core/game_controller.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/puppet/puppet.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/tween/tweens.h"
#include "util/game_behaviour.h"

namespace {
// Turning to face the enemy before a swing, seconds.
constexpr float FACE_TIME = 0.3f;
// The weapon animator's swing selected by "AttackIndex".
constexpr int SWING_INDEX = 2;
}  // namespace

void PlayerWeaponView::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnReadyToHit", &PlayerWeaponView::OnReadyToHit);
}

void PlayerWeaponView::OnEnable() {
  if (!playerView) playerView = GetComponent<PlayerView>();
  GameController::OnGameStart.Add(this, &PlayerWeaponView::HandleGameStart);
}

void PlayerWeaponView::OnDisable() {
  GameController::OnGameStart.Remove(this, &PlayerWeaponView::HandleGameStart);
}

void PlayerWeaponView::HandleGameStart() {
  PlayerView* v = playerView.get();
  if (!v) return;
  if (zen::Puppet* p = v->puppet.get()) p->SetMode(zen::Puppet::Mode::Active);
  v->isToAttack = true;
}

void PlayerWeaponView::OnReadyToHit() { NewInterval(); }

// Empties the charge and draws a new random wait, so a unit whose weapon has just become ready
// waits a full interval too.
void PlayerWeaponView::NewInterval() {
  dt = 0;
  if (PlayerView* v = playerView.get())
    v->currentAttackInterval = zen::Random::Range(minTimeToAttack, maxTimeToAttack);
}

void PlayerWeaponView::Update() {
  PlayerView* v = playerView.get();
  if (!v || v->isDead || !v->isToAttack) return;
  PlayerView* enemy = v->engagedWith.get();
  if (!enemy || enemy->isDead) return;
  zen::Transform* own = v->targetRoot();
  zen::Transform* other = enemy->targetRoot();
  if (!v->isToMove) v->UpdateDestination(own->position());  // knocked over: do not walk on

  const PlayerPuppetBehaviour* ragdoll = v->playerPuppetBehaviour.get();
  const bool recovered = !ragdoll || ragdoll->fullyRecovered;
  if (!recovered || !v->weaponHoldingPosition) return;

  const float d = zen::Distance(other->position(), own->position());
  BeforeStrike(*enemy, d);
  if (d <= minDistanceToAttack) {
    StrikeStep(*enemy);
    return;
  }
  // A swing under way holds the unit in place even if the enemy steps out of range;
  // PlayerView::Update closes the window after about a second.
  if (v->isHitting) return;
  zen::NavMeshAgent* agent = v->agent.get();
  // Must precede UpdateDestination, which ignores a disabled agent; StrikeStep switched it off.
  if (agent && !agent->enabled()) agent->SetEnabled(true);
  if (HoldsWalking()) return;
  v->RotateToOpponent();
  v->UpdateDestination(other->position());
  if (zen::Animator* a = v->anim.get()) a->SetBool(v->WalkHash, true);
  // A full charge on the way makes the first frame in range strike without waiting.
  if (swingOnArrival_) dt = 1;
}

void PlayerWeaponView::StrikeStep(PlayerView& enemy) {
  PlayerView* v = playerView.get();
  // PlayerView::FixedUpdate pulls the body only after an enabled agent, so this stops it.
  if (zen::NavMeshAgent* agent = v->agent.get(); agent && agent->enabled()) agent->SetEnabled(false);
  if (zen::Animator* a = v->anim.get()) a->SetBool(v->WalkHash, false);
  if (dt < 1) {
    // dt is a fraction of the interval: at 2 s, a 0.02 s frame adds 0.01.
    dt += zen::Time::deltaTime() / v->currentAttackInterval;
    return;
  }
  zen::Transform* own = v->targetRoot();
  zen::Tweens::Rotate(own, GameBehaviour::LookAt(own->position(), enemy.targetRoot()->position()), FACE_TIME);
  v->isHitting = true;
  if (zen::Animator* weapon = v->holder1Animator.get(); weapon && weapon->enabled()) {
    weapon->SetInteger(v->AttackIndexHash, SWING_INDEX);
    weapon->SetTrigger(v->AttackHash);
  }
  NewInterval();
}
