/*
 * Builds immutable clips. Create checks the channel count before the constructor runs, because the
 * constructor divides by it to get the frame count.
 */
#include "platform/audio/audio_clip.h"

#include "platform/scene/log.h"

namespace zen {

// frames_ counts from data_, as samples has been moved out by then; this relies on data_ being
// declared before frames_.
AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      data_(std::move(samples)),
      channels_(channels),
      frames_(int(data_.size() / size_t(channels))) {}

AudioClipPtr AudioClip::Create(std::string name, int channels, std::vector<float> samples) {
  if (channels != 1 && channels != 2) {
    Log::Errorf("AudioClip '%s': %d channels; only mono and stereo are supported", name.c_str(), channels);
    return AudioClipPtr(new AudioClip(std::move(name), 1, {}));
  }
  // Seven samples in stereo leave a remainder of 1 and are rejected.
  if (samples.size() % size_t(channels) != 0) {
    Log::Errorf("AudioClip '%s': %zu samples is not a whole number of %d-channel frames", name.c_str(),
                samples.size(), channels);
    return AudioClipPtr(new AudioClip(std::move(name), channels, {}));
  }
  return AudioClipPtr(new AudioClip(std::move(name), channels, std::move(samples)));
}

}  // namespace zen
