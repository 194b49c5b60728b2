// AudioClip: an immutable block of float PCM at the mixer's rate, shared by the sources that play it.
// Immutable so the audio thread can read it without locks while the game thread holds it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zen {

class AudioClip;
/// Clips are shared: sources, the sound manager and the mixer's in-flight voices all hold one.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  /// The one sample rate of every clip and of the mixer's output.
  static constexpr int FREQUENCY = 48000;

  /// A clip of `channels` (1 or 2) interleaved samples; a bad channel count or a sample count that
  /// is not a whole number of frames gives an empty clip and one log line.
  static AudioClipPtr Create(std::string name, int channels, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return FREQUENCY; }
  /// Frames (samples per channel).
  int samples() const { return frames_; }
  /// Seconds.
  float length() const { return float(frames_) / float(FREQUENCY); }
  /// Interleaved samples, channels() per frame.
  const std::vector<float>& data() const { return data_; }

 private:
  AudioClip(std::string name, int channels, std::vector<float> samples);
  std::string name_;
  std::vector<float> data_;
  int channels_ = 1;
  int frames_ = 0;
};

}  // namespace zen
