/*
 * Moves the samurai's katana between a mount in the hand and one on the weapon holder, and turns
 * the blade during a swing. Fall, recovery and swing arrive as messages bound in RegisterMessages;
 * victory comes through an event subscribed in Awake and released in OnDestroy.
 */
#include "battle/player_samurai_view.h"

#include "battle/battle_controller.h"
#include "battle/player_view.h"
#include "core/global_data.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"
#include "platform/scene/transform.h"
#include "platform/tween/tweens.h"

namespace {

void Mount(zen::Transform* t, zen::Transform* mount) {
  if (!t || !mount) return;
  t->SetParent(mount, false);
  t->SetLocalPosition({});
  t->SetLocalRotation(zen::Quat{});
  t->SetLocalScale(zen::Vec3::One());
}

}  // namespace

void PlayerSamuraiView::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnFall", &PlayerSamuraiView::OnFall);
  t.Add("OnFullRecovery", &PlayerSamuraiView::OnFullRecovery);
  t.Add("RotateKatana", &PlayerSamuraiView::RotateKatana);
}

void PlayerSamuraiView::Awake() {
  if (!playerView) playerView = GetComponent<PlayerView>();
  BattleController::OnVictory.Add(this, &PlayerSamuraiView::HandleVictory);
}

void PlayerSamuraiView::OnDestroy() {
  BattleController::OnVictory.Remove(this, &PlayerSamuraiView::HandleVictory);
}

void PlayerSamuraiView::SetKatanaToHand() { Mount(katana.get(), rightHandKatanaTransform.get()); }

// A recovery that completes after the game is over must not pull the katana out of the hand again,
// so the move is refused here and not by the callers.
void PlayerSamuraiView::SetKatanaToHolder() {
  const PlayerView* v = playerView.get();
  if (GlobalData::isGameOver || (v && v->isDead)) return;
  Mount(katana.get(), holderKatanaTransform.get());
}

// The turn back starts from the first tween's completion: 0.2 s out, 1 s held, 0.2 s back, 1.4 s
// in all.
void PlayerSamuraiView::RotateKatana() {
  zen::Transform* k = katana.get();
  if (!k) return;
  zen::Tweens::LocalRotate(k, zen::Vec3{0, 0, -90}, ROTATE_SECONDS)
      .SetEase(zen::Ease::Linear)
      .OnComplete([k] {
        zen::Tweens::LocalRotate(k, zen::Vec3{0, 0, 0}, ROTATE_SECONDS)
            .SetEase(zen::Ease::Linear)
            .SetDelay(ROTATE_HOLD_SECONDS);
      });
}
