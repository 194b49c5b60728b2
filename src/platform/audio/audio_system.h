// AudioSystem: the world's audio subsystem. It keeps the clock of every playing voice on the game
// thread (so playback state advances with frames even with no sound device), and feeds the mixer on
// the audio device's thread through a lock-free command ring.
#pragma once

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/scene/world.h"

namespace zen {

class AudioSource;
class AudioListener;

/// Where mixed sound goes.
enum class AudioOutput {
  /// The system's sound device, opened on the first sound. When it cannot be opened sound is not
  /// mixed (one log line) while playback state still advances.
  Device,
  /// No device: the owner mixes on its own thread with Render (tests, offline rendering).
  Manual,
  /// Nothing is mixed; playback state still advances.
  None,
};

class AudioSystem : public Subsystem {
 public:
  /// Voices sounding at once; a new sound beyond this replaces the oldest non-looping one.
  static constexpr int MAX_VOICES = 64;

  AudioSystem();
  ~AudioSystem() override;
  int order() const override { return 900; }
  /// Advances every voice's clock by the unscaled frame time; voices that reached their end stop.
  void FrameBegin() override;
  /// Sends this frame's volumes, pitches and positions to the mixer.
  void AfterLateUpdate() override;

  void SetOutput(AudioOutput output);
  AudioOutput output() const;
  bool isDeviceOpen() const;
  /// Manual output only: mixes the next `frames` frames into `out` (interleaved left, right).
  void Render(float* out, int frames);
  /// Voices sounding now.
  int voiceCount() const;

  // Used by AudioSource and AudioListener.
  /// Starts `clip` for `source`; answers the voice slot.
  int StartVoice(AudioSource& source, const AudioClipPtr& clip, float volumeScale, bool oneShot);
  void StopVoice(int slot);
  void StopVoices(AudioSource& source);
  void PauseVoices(AudioSource& source, bool paused);
  /// Seconds into the voice's clip.
  double VoicePosition(int slot) const;
  void SeekVoice(int slot, double seconds);
  void AddListener(AudioListener& listener);
  void RemoveListener(AudioListener& listener);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zen
