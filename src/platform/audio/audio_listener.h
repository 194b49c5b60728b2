// AudioListener: the ears of the scene (usually on the main camera), plus the global volume and
// pause of all audio.
#pragma once

#include "platform/scene/component.h"

namespace zen {

class AudioListener : public Component {
 public:
  AudioListener() = default;
  AudioListener(const AudioListener& o) : Component(o) {}

  /// Master volume of all sources, 0..1 (global, survives scene loads).
  static float volume();
  static void SetVolume(float v);
  /// Pauses every source at once; their clocks hold too.
  static bool pause();
  static void SetPause(bool paused);

  void OnEnable() override;
  void OnDisable() override;

 private:
  static inline float volume_ = 1;
  static inline bool pause_ = false;
};

}  // namespace zen
