// AudioSource: a component that plays clips, either flat (2D) or from its object's position,
// attenuated by distance from the AudioListener and panned left/right.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace zen {

class AudioSystem;

class AudioSource : public Component {
 public:
  AudioSource() = default;
  /// Copies the settings; a copy starts silent.
  AudioSource(const AudioSource& o);

  // Settings, read every frame while playing.
  /// The clip Play() plays; changing it affects the next Play().
  AudioClipPtr clip;
  float volume = 1;
  /// Playback speed and pitch together (2 plays an octave up in half the time); clamped to 0..10.
  float pitch = 1;
  bool loop = false;
  /// Keeps playing, silently.
  bool mute = false;
  /// Plays the clip when the component is first enabled.
  bool playOnAwake = false;
  /// 0 = flat 2D, 1 = fully positioned in 3D; in between blends the two.
  float spatialBlend = 0;
  /// Left -1 .. right 1, added to the positional pan.
  float panStereo = 0;
  /// Distance attenuation (logarithmic roll-off): full volume up to minDistance, then
  /// minDistance / distance, no further fall beyond maxDistance.
  float minDistance = 1;
  float maxDistance = 500;

  /// Plays `clip` from the start, replacing what Play() started before. No clip: a warning.
  void Play();
  /// Plays `clip` once on top of anything playing, at volume * volumeScale; Stop() ends it too.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1);
  /// Stops Play() and every one-shot of this source.
  void Stop();
  /// Holds playback where it is; UnPause continues.
  void Pause();
  void UnPause();
  /// True while something started by Play() or PlayOneShot() is sounding (false when paused).
  bool isPlaying() const;
  /// Seconds into the clip started by Play(), 0 when it is not playing.
  float time() const;
  /// Jumps the clip started by Play() to `seconds`; ignored when it is not playing.
  void SetTime(float seconds);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  AudioSystem* system_ = nullptr;
  int mainSlot_ = -1;
  int oneShots_ = 0;
  bool paused_ = false;
};

}  // namespace zen
