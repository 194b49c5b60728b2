// Marks a unit made by a level's spawner as an opponent.
#pragma once

#include "platform/scene/component.h"

class PlayerView;

/// Added to opposing units created by an OpponentSpawner.
class OpponentPlayerView : public zen::Behaviour {
 public:
  /// The unit's core, looked up when the marker is enabled.
  zen::Ref<PlayerView> playerView;
  void OnEnable() override;
};
