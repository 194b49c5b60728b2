// CollisionCheck: marks a body part of a unit, with its own rigid body. No behaviour reads it.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class Rigidbody;
}

class PlayerView;

class CollisionCheck : public zen::Behaviour {
 public:
  /// The part's own rigid body, taken when enabled.
  zen::Ref<zen::Rigidbody> rb;
  /// The unit.
  zen::Ref<PlayerView> playerView;

  void OnEnable() override;
};
