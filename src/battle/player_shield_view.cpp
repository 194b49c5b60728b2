/*
 * Hands the shield between the bearer's hand and the unit's weapon holder on messages, with both
 * moves going through Carry.
 */
#include "battle/player_shield_view.h"

#include "battle/player_view.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"
#include "platform/scene/transform.h"

void PlayerShieldView::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnFall", &PlayerShieldView::OnFall);
  t.Add("OnFullRecovery", &PlayerShieldView::OnFullRecovery);
  t.Add("SetShieldToHand", &PlayerShieldView::SetShieldToHand);
  t.Add("SetShieldToHolder", &PlayerShieldView::SetShieldToHolder);
}

void PlayerShieldView::Awake() {
  if (!playerView) playerView = GetComponent<PlayerView>();
}

// Without a pose the item changes parent but stays where it was in the world. The scale is never
// copied from the pose.
void PlayerShieldView::Carry(zen::Transform* item, zen::Transform* parent, const zen::Transform* pose) {
  if (!item || !parent) return;
  item->SetParent(parent, true);
  if (!pose) return;
  item->SetLocalPosition(pose->localPosition());
  item->SetLocalRotation(pose->localRotation());
}

void PlayerShieldView::SetShieldToHand() {
  Carry(shield.get(), rightHand.get(), rightHandShieldTransform.get());
}

// The holder is looked up on the unit at each call; with no unit the parent is null and Carry
// leaves the shield where it is.
void PlayerShieldView::SetShieldToHolder() {
  PlayerView* v = playerView.get();
  Carry(shield.get(), v ? v->holder1.get() : nullptr, holderShieldTransform.get());
}
