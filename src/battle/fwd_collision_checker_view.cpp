/*
 * Gives a unit its first target when its forward trigger meets an enemy, and changes its attack
 * interval at the same moment.
 */
#include "battle/fwd_collision_checker_view.h"

#include "battle/hit_collider.h"
#include "battle/player_view.h"
#include "platform/physics/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"

void FwdCollisionCheckerView::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnTriggerEnter", &FwdCollisionCheckerView::OnTriggerEnter);
}

void FwdCollisionCheckerView::OnTriggerEnter(zen::Collider& other) {
  PlayerView* me = playerView.get();
  if (!me || firstTime) return;
  HitCollider* hc = HitCollider::Of(other.gameObject());
  PlayerView* enemy = hc ? hc->playerView.get() : nullptr;
  if (!enemy || enemy == me || enemy->isDead || !HitCollider::AreEnemies(*me, *enemy)) return;
  // Reached only after the tests above, so touching a friend or a dead enemy does not use up the
  // one engagement.
  firstTime = true;
  me->engagedWith = enemy;
  me->currentAttackInterval = attackIntervalUpdate;
}
