// A one-shot sound object: plays its source through the sound manager when enabled (so the sound
// switch keeps it silent) and switches its object off when done, which hands it back to its pool.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/scene/component.h"

/// One-shot sound object.
class Sound : public zen::Behaviour {
 public:
  /// The source it plays (scene-set).
  zen::Ref<zen::AudioSource> source;

  /// PlaySound of the manager with `source`.
  void OnEnable() override;
  /// Deactivates the object once `source` no longer plays.
  void Update() override;
};
