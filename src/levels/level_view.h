// The root component of every level template: counts the level's own opposing units, sets the
// level's ink and hands the units to the spawning's enemy list.
#pragma once

#include "platform/scene/component.h"

/// On the root of a level template.
class LevelView : public zen::Behaviour {
 public:
  /// Opposing units of the level plus extraSize: the level's total ink.
  int opponentSize = 0;
  /// Extra ink beyond the counted units (per level).
  int extraSize = 1;
  /// The troop type the level gives when it is played as the current level (-1: none).
  int gives = -1;

  /// Counts the units, dresses them as opponents and appends them to opponentPlayerViews.
  void OnEnable() override;
  int GetOpponentSize() const { return opponentSize; }
};
