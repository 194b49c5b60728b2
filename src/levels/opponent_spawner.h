// A marker inside a level template that creates one opposing unit of a troop type when the level
// is enabled. Its units are not children of the level and are not counted in its ink.
#pragma once

#include "platform/scene/component.h"

/// Creates one opposing unit of troop type `index`.
class OpponentSpawner : public zen::Behaviour {
 public:
  /// Troop type of the unit (index into the spawning's template catalogue).
  int index = 0;

  /// Creates the unit at the marker's x and z, facing the player, and registers it as an enemy.
  void OnEnable() override;
};
