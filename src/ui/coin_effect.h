// The burst of coins of the game-over screen: each coin jumps to a random first stop, then flies
// to the coin counter, shrinking and turning; the effect switches itself off when all have landed,
// so the next activation plays it again.
#pragma once

#include <functional>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

/// Activating its object plays the burst.
class CoinEffect : public zen::Behaviour {
 public:
  /// Where the coins fly to (the coin counter).
  zen::Ref<zen::Transform> endPoint;
  /// Moved onto endPoint when enabled; its local position is where the coins land.
  zen::Ref<zen::Transform> localEndPoint;
  float minArea = 0.5f, maxArea = 1.f;
  float minStartScale = 0.8f, maxStartScale = 1.1f;
  float endScale = 0.2f;
  float startMoveDurationMin = 1.f, startMoveDurationMax = 2.f;
  float endMoveDurationMin = 4.f, endMoveDurationMax = 5.f;
  float lifetimeRotationMin = 80.f, lifetimeRotationMax = 110.f;
  std::vector<zen::Ref<zen::Transform>> coins;
  /// Raised when the last coin has arrived.
  std::function<void()> OnComplete;

  void OnEnable() override;
  void Update() override;

 private:
  void Land(zen::Ref<zen::Transform> coin);
  bool playing_ = false;
};
