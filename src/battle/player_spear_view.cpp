/*
 * Runs a spear thrower: it steps the shared aim each frame and answers messages to take a spear
 * from the pool into the hand and to throw it. Start fills the pool and loads the first spear;
 * after that ReloadSpear and ShootSpear alternate through sparObjHolder. Victory and death both
 * clear isToShootORLoad, which blocks both, and empty the hand.
 */
#include "battle/player_spear_view.h"

#include "battle/battle_controller.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/player_view.h"
#include "battle/projectile_pool.h"
#include "battle/spear_view.h"
#include "platform/anim/animator.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"
#include "platform/scene/transform.h"

void PlayerSpearView::RegisterMessages(zen::MessageTable& t) {
  t.Add("ShootSpear", &PlayerSpearView::ShootSpear);
  t.Add("ReloadSpear", &PlayerSpearView::ReloadSpear);
  t.Add("OnDead", &PlayerSpearView::OnDead);
}

void PlayerSpearView::OnEnable() {
  if (!playerView) playerView = GetComponent<PlayerView>();
  BattleController::OnVictory.Add(this, &PlayerSpearView::HandleVictory);
}

void PlayerSpearView::OnDisable() {
  BattleController::OnVictory.Remove(this, &PlayerSpearView::HandleVictory);
}

// The flag is set before ReloadSpear, which does nothing while it is false. The recovery handler
// is added only to an empty event, so PlayerView::GetUp is not wired twice.
void PlayerSpearView::Start() {
  isToShootORLoad = true;
  if (const zen::GameObject* prefab = sparPrefab.get())
    ProjectilePool::Reserve(*prefab, ProjectilePool::SPEARS_PER_THROWER);
  ReloadSpear();
  PlayerView* v = playerView.get();
  if (!v) return;
  if (zen::Animator* a = v->anim.get()) a->SetBool(v->ArcherHash, true);
  if (PlayerPuppetBehaviour* ragdoll = v->playerPuppetBehaviour.get();
      ragdoll && ragdoll->onFullRecovery.IsEmpty())
    ragdoll->onFullRecovery.actions.Add(v, &PlayerView::GetUp);
}

void PlayerSpearView::Update() {
  if (PlayerView* v = playerView.get()) aim.Step(*v);
}

void PlayerSpearView::LateUpdate() {
  if (PlayerView* v = playerView.get()) aim.RefreshClose(*v);
}

// The hand is emptied before a new spear is taken, so a repeated reload leaves one spear in it.
// The spear gets the prefab's own local pose under the mount and is activated only once it is
// seated.
void PlayerSpearView::ReloadSpear() {
  if (!isToShootORLoad) return;
  zen::GameObject* prefab = sparPrefab.get();
  zen::Transform* mount = rightSpawnPoint.get();
  if (!prefab || !mount) return;
  PutAwayHeld();
  zen::GameObject* spear = ProjectilePool::Take(*prefab);
  spear->transform().SetParent(mount, false);
  spear->transform().SetLocalPosition(prefab->transform().localPosition());
  spear->transform().SetLocalRotation(prefab->transform().localRotation());
  spear->transform().SetLocalScale(prefab->transform().localScale());
  spear->SetActive(true);
  sparObjHolder = spear;
}

// Clearing the holder makes a second ShootSpear do nothing until the next reload.
void PlayerSpearView::ShootSpear() {
  PlayerView* v = playerView.get();
  zen::GameObject* held = sparObjHolder.get();
  if (!isToShootORLoad || !held || !v) return;
  if (auto* spear = held->GetComponent<SpearView>()) spear->Shoot(*v);
  sparObjHolder = nullptr;
}

// The loop ends only because Return takes the spear out from under the mount.
void PlayerSpearView::PutAwayHeld() {
  zen::Transform* mount = rightSpawnPoint.get();
  if (!mount) return;
  // The spawn point holds nothing but the spear in hand.
  while (mount->childCount() > 0) ProjectilePool::Return(mount->GetChild(0)->gameObject());
  sparObjHolder = nullptr;
}

// The flag drops first, so a reload message still to come from the animation cannot refill the
// hand.
void PlayerSpearView::HandleVictory() {
  isToShootORLoad = false;
  if (PlayerView* v = playerView.get())
    if (zen::Animator* a = v->anim.get()) a->SetBool(v->ArcherHash, false);
  PutAwayHeld();
}

void PlayerSpearView::OnDead() {
  isToShootORLoad = false;
  PutAwayHeld();
}
