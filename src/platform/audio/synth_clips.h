// The game's sound effects, synthesised in code at start-up (no sound files to ship or license).
// Each clip is mono, starts and ends at silence, carries no DC and peaks well below full scale.
#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"

namespace zen {

class SynthClips {
 public:
  /// Each is built on first use and shared for the rest of the run.
  static const AudioClipPtr& ButtonClick();
  static const AudioClipPtr& WinFanfare();
  static const AudioClipPtr& Loss();
  static const AudioClipPtr& Celebration();
  static const AudioClipPtr& Point();
  static const AudioClipPtr& Coin();
  static const AudioClipPtr& MeleeHit();
  static const AudioClipPtr& ArrowHit();
  static const AudioClipPtr& BowShot();
  static const AudioClipPtr& GlassBreak();
  /// A bomb going off: a short crack over a falling rumble.
  static const AudioClipPtr& Explosion();
  /// All ten, in the order above.
  static std::vector<AudioClipPtr> All();
};

}  // namespace zen
