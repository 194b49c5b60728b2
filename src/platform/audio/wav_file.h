// WavFile: reads and writes clips as RIFF WAVE files (for checking the synthesised sounds by ear
// and by tools; the game itself writes no files).
#pragma once

#include <string>

#include "platform/audio/audio_clip.h"

namespace zen {

class WavFile {
 public:
  /// Writes 16-bit PCM at the clip's rate; false with a log line on failure.
  static bool Write(const std::string& path, const AudioClip& clip);
  /// Reads a 48 kHz mono or stereo file of 16-bit PCM or 32-bit float; nullptr with a log line otherwise.
  static AudioClipPtr Read(const std::string& path);
};

}  // namespace zen
