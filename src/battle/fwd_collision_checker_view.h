// FwdCollisionCheckerView: a trigger reaching ahead of a unit that engages the first enemy it
// touches, once in the unit's life.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class Collider;
class MessageTable;
}  // namespace zen

class PlayerView;

/// On a trigger collider in front of the unit.
class FwdCollisionCheckerView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);

  /// The unit.
  zen::Ref<PlayerView> playerView;
  /// Set when the trigger has engaged an enemy; it never engages again.
  bool firstTime = false;
  /// Attack interval (seconds) given to the unit when it engages.
  float attackIntervalUpdate = 1;

  /// Engages the living enemy unit behind `other`'s HitCollider (first time only).
  void OnTriggerEnter(zen::Collider& other);
};
