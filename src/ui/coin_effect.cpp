/*
 * Sends each coin through two chained moves and uses the coins' own active flags to tell which are
 * still in flight. OnEnable resets and launches them, Land switches them off one by one, and
 * Update ends the effect when none is left active.
 */
#include "ui/coin_effect.h"

#include "platform/scene/random.h"
#include "platform/sdk/sdk.h"
#include "platform/tween/tweens.h"

void CoinEffect::OnEnable() {
  if (localEndPoint && endPoint) localEndPoint->SetPosition(endPoint->position());
  for (const zen::Ref<zen::Transform>& ref : coins) {
    zen::Transform* c = ref.get();
    if (!c) continue;
    // Killed before the reset, so a tween left from an interrupted run cannot overwrite the
    // starting values.
    zen::Tweens::Kill(c);
    c->SetLocalPosition(zen::Vec3::Zero());
    c->SetLocalScale(zen::Vec3::Zero());
    c->SetLocalEulerAngles(zen::Vec3::Zero());
    c->gameObject().SetActive(true);
    float startDuration = zen::Random::Range(startMoveDurationMin, startMoveDurationMax);
    float endDuration = zen::Random::Range(endMoveDurationMin, endMoveDurationMax);
    zen::Tweens::Scale(c, zen::Random::Range(minStartScale, maxStartScale), startDuration);
    // The turn spans both moves: with 1.5 s to the first stop and 4.5 s of flight it lasts 6 s.
    zen::Tweens::LocalRotate(c, {0, 0, zen::Random::Range(lifetimeRotationMin, lifetimeRotationMax)},
                             startDuration + endDuration);
    zen::Vec3 stop{zen::Random::Range(minArea, maxArea), zen::Random::Range(minArea, maxArea), 0};
    zen::Ref<zen::Transform> coin(c);
    zen::Ref<CoinEffect> self(this);
    zen::Tweens::LocalMove(c, stop, startDuration).OnComplete([self, coin, endDuration] {
      // The panel or the coin may be gone by the time the first move ends.
      if (!self || !coin) return;
      zen::Tweens::Scale(coin.get(), self->endScale, endDuration);
      zen::Vec3 end = self->localEndPoint ? self->localEndPoint->localPosition() : zen::Vec3::Zero();
      zen::Tweens::LocalMove(coin.get(), end, endDuration).OnComplete([self, coin] {
        if (self) self->Land(coin);
      });
    });
  }
  playing_ = true;
}

void CoinEffect::Land(zen::Ref<zen::Transform> coin) {
  zen::Sdk::haptics().Play(zen::HapticPulse::LightImpact);
  if (coin) coin->gameObject().SetActive(false);
}

void CoinEffect::Update() {
  if (!playing_) return;
  for (const zen::Ref<zen::Transform>& c : coins)
    if (c && c->gameObject().activeSelf()) return;
  // Cleared before the callback, which runs while the object is still active.
  playing_ = false;
  if (OnComplete) OnComplete();
  gameObject().SetActive(false);
}
