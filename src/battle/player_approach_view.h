// PlayerApproachView: the plain approach of a soldier without a weapon kind of its own: from the
// battle start it runs after its target with the navigation agent and halts within reach.
// Kinds with a strike of their own replace it with their approach loop.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

class PlayerView;

/// On the unit's root object, next to PlayerView.
class PlayerApproachView : public zen::Behaviour {
 public:
  /// The unit; taken from the same object when enabled.
  zen::Ref<PlayerView> playerView;
  /// Distance between target roots at or below which the unit halts.
  float minDistanceToAttack = 3;
  /// The destination is planned again only when the target has moved this far.
  float replanDistance = 0.5f;

  void OnEnable() override;
  void Update() override;

 private:
  zen::Vec3 lastDestination_{1e9f, 1e9f, 1e9f};
};
