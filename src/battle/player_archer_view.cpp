#include "battle/player_archer_view.h"

#include "battle/battle_controller.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/player_view.h"
#include "core/controller.h"
#include "levels/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "util/game_behaviour.h"

void RangedAim::Step(PlayerView& v) {
  if (v.isDead || !v.isToAttack) return;
  PlayerView* enemy = v.engagedWith.get();
  if (!enemy || enemy->isDead) return;
  if (dt < 1) {
    dt += zen::Time::deltaTime() * RATE;
  } else {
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
