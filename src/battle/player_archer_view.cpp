#include "battle/player_archer_view.h"

#include <algorithm>

#include "battle/battle_controller.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/player_view.h"
#include "core/controller.h"
#include "levels/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "util/game_behaviour.h"

void RangedAim::Step(PlayerView& v) {
  if (v.isDead || !v.isToAttack) return;
  PlayerView* enemy = v.engagedWith.get();
  if (!enemy || enemy->isDead) return;
  // The draw runs from the battle start, walking in or not: a unit that comes within reach with
  // its shot ready lets it go at once instead of drawing again.
  const bool ready = dt >= 1;
  if (!ready) dt += zen::Time::deltaTime() * RATE;
  if (!Approach(v, *enemy)) {
    zen::Transform* own = v.targetRoot();
    own->SetRotation(GameBehaviour::LookAt(own->position(), enemy->targetRoot()->position()));
    return;
  }
  if (ready) {
    dt = 0;
    if (zen::Animator* weapon = v.holder1Animator.get()) weapon->SetTrigger(v.AttackHash);
    // The body draws or throws with the weapon: both clips start together, so the release
    // events of the body's clip come with the weapon's motion.
    if (zen::Animator* body = v.anim.get()) {
      body->SetInteger(v.AttackIndexHash, SHOT_INDEX);
      body->SetTrigger(v.AttackHash);
    }
  }
  PlayerView* close = closePlayer.get();
  isToAttackClose =
      close && !close->isDead &&
      zen::Distance(v.animatedCharacter().position(), close->animatedCharacter().position()) <= minDistance;
  zen::Transform* own = v.targetRoot();
  if (isToAttackClose) {
    v.animatedCharacter().SetRotation(
        GameBehaviour::LookAt(own->position(), close->targetRoot()->position()));
  } else {
    own->SetRotation(GameBehaviour::LookAt(own->position(), enemy->targetRoot()->position()));
  }
}

void RangedAim::StopWalking(PlayerView& v) {
  zen::Transform& own = v.animatedCharacter();
  v.UpdateDestination(own.position());
  lastDestination_ = own.position();
  if (zen::Animator* a = v.anim.get()) a->SetBool(v.WalkHash, false);
  walking_ = false;
}

void RangedAim::WatchEnemy(PlayerView& v, PlayerView& enemy) {
  const zen::Vec3 at = enemy.animatedCharacter().position();
  const float step = zen::Time::deltaTime();
  if (&enemy != watched_ || step <= 0) {
    watched_ = &enemy;
    watchedAt_ = at;
    watchedFor_ = 0;
    comesOn_ = 0;
    return;
  }
  // The enemy's own speed towards this unit: how the unit itself walks does not count.
  zen::Vec3 towards = v.animatedCharacter().position() - at;
  towards.y = 0;
  const float gap = towards.Length();
  const float speed = gap > 1e-3f ? zen::Dot(at - watchedAt_, towards) / (gap * step) : 0;
  const float k = std::min(1.f, step / WATCH_SECONDS);
  comesOn_ += (speed - comesOn_) * k;
  watchedAt_ = at;
  watchedFor_ += step;
}

bool RangedAim::Approach(PlayerView& v, PlayerView& enemy) {
  if (reach <= 0) return true;
  WatchEnemy(v, enemy);
  zen::Transform& own = v.animatedCharacter();
  if (!v.isToMove) {
    // Knocked over: the agent waits where the body lies.
    v.UpdateDestination(own.position());
    lastDestination_ = own.position();
    walking_ = false;
    return true;
  }
  const float d = zen::Distance(enemy.animatedCharacter().position(), own.position());
  // A metre's margin before it walks again, so a unit at the edge of its reach does not dither.
  if (d <= reach || (!walking_ && d <= reach + 1)) {
    if (walking_) StopWalking(v);
    return true;
  }
  // An enemy that comes on walks into reach by itself; walking to meet it only shortens the time
  // there is to shoot. One that stands off is walked to, once it was watched long enough to tell.
  if (watchedFor_ < WATCH_SECONDS || comesOn_ >= COMING_ON_SPEED) {
    if (walking_) StopWalking(v);
    return false;
  }
  if (zen::NavMeshAgent* agent = v.agent.get(); agent && !agent->enabled()) {
    agent->SetEnabled(true);
    lastDestination_ = {1e9f, 1e9f, 1e9f};
  }
  const zen::Vec3 goal = enemy.targetRoot()->position();
  if (zen::Distance(goal, lastDestination_) > 0.5f) {
    v.UpdateDestination(goal);
    lastDestination_ = goal;
  }
  if (zen::Animator* a = v.anim.get()) a->SetBool(v.WalkHash, true);
  walking_ = true;
  return false;
}

void RangedAim::RefreshClose(PlayerView& v) {
  Controller* hub = Controller::self.get();
  if (!hub) return;
  if (PlayerController* players = hub->playerController.get())
    closePlayer = players->CheckIfOpponentIsClose(v, minDistance);
}

void PlayerArcherView::RegisterMessages(zen::MessageTable&) {}

void PlayerArcherView::OnEnable() {
  if (!playerView) playerView = GetComponent<PlayerView>();
  BattleController::OnVictory.Add(this, &PlayerArcherView::HandleVictory);
}

void PlayerArcherView::OnDisable() {
  BattleController::OnVictory.Remove(this, &PlayerArcherView::HandleVictory);
}

void PlayerArcherView::Start() {
  PlayerView* v = playerView.get();
  if (!v) return;
  if (zen::Animator* a = v->anim.get()) a->SetBool(v->ArcherHash, true);
  // A knocked-over archer stands up again and goes on shooting.
  if (PlayerPuppetBehaviour* ragdoll = v->playerPuppetBehaviour.get();
      ragdoll && ragdoll->onFullRecovery.IsEmpty())
    ragdoll->onFullRecovery.actions.Add(v, &PlayerView::GetUp);
}

void PlayerArcherView::HandleVictory() {
  if (PlayerView* v = playerView.get())
    if (zen::Animator* a = v->anim.get()) a->SetBool(v->ArcherHash, false);
}

void PlayerArcherView::Update() {
  if (PlayerView* v = playerView.get()) aim.Step(*v);
}

void PlayerArcherView::LateUpdate() {
  if (PlayerView* v = playerView.get()) aim.RefreshClose(*v);
}
