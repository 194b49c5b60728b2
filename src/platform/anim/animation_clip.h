// Animation clips: key-frame tracks of bone poses and of named object properties, with named events
// at times. Clips are built in code with the chainable authoring calls and then shared, unchanged,
// by every animator that plays them.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"

namespace zen {

/// How a track moves between two keys.
enum class Interpolation : uint8_t {
  Linear,
  Smooth,    // cubic ease in-out between keys
  Constant,  // holds the earlier key (bool properties)
};

template <class T>
struct Keyframe {
  float time = 0;
  T value{};
};

namespace internal {
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Mix(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline Quat Mix(const Quat& a, const Quat& b, float t) { return Slerp(a, b, t); }
}  // namespace internal

/// Keys of one value, sorted by time.
template <class T>
struct Curve {
  std::vector<Keyframe<T>> keys;
  Interpolation interpolation = Interpolation::Linear;

  bool empty() const { return keys.empty(); }
  /// Inserts a key, replacing one at the same time.
  void Add(float time, const T& value) {
    auto it = std::lower_bound(keys.begin(), keys.end(), time,
                               [](const Keyframe<T>& k, float t) { return k.time < t; });
    if (it != keys.end() && it->time == time)
      it->value = value;
    else
      keys.insert(it, Keyframe<T>{time, value});
  }
  /// Value at `time`; before the first key the first value, after the last the last value.
  T Evaluate(float time) const {
    if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe<T>& k) { return t < k.time; });
    const Keyframe<T>& b = *it;
    const Keyframe<T>& a = *(it - 1);
    if (interpolation == Interpolation::Constant) return a.value;
    float u = (time - a.time) / (b.time - a.time);
    if (interpolation == Interpolation::Smooth) u = u * u * (3 - 2 * u);
    return internal::Mix(a.value, b.value, u);
  }
  float lastTime() const { return keys.empty() ? 0 : keys.back().time; }
};

/// Local pose tracks of one bone, addressed by its path below the animator's object
/// ("Hips/Spine/Arm.L"; "" is the animator's own object). Empty curves leave the channel alone.
struct BoneTrack {
  std::string path;
  Curve<Vec3> position;
  Curve<Quat> rotation;
  Curve<Vec3> scale;
};

/// A named property (see AnimProperty) of the object at `path`.
struct PropertyTrack {
  std::string path;
  std::string property;
  Curve<float> curve;
};

enum class AnimationEventParam : uint8_t { None, Int, Float, String };

/// A named message sent to the components of the animator's object when playback passes `time`.
struct AnimationEvent {
  float time = 0;
  std::string functionName;
  AnimationEventParam paramKind = AnimationEventParam::None;
  int intParameter = 0;
  float floatParameter = 0;
  std::string stringParameter;
};

class AnimationClip {
 public:
  explicit AnimationClip(std::string name = "Clip", bool loop = false)
      : name_(std::move(name)), loop_(loop) {}

  const std::string& name() const { return name_; }
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  /// Seconds; the explicit length, or else the time of the last key or event.
  float length() const;
  /// Sets an explicit length (0 returns to the length of the keys).
  AnimationClip& SetLength(float seconds);

  // Authoring; each call adds one key and answers the clip for chaining. The interpolation
  // argument applies to the whole track.
  AnimationClip& Position(std::string_view path, float time, const Vec3& value,
                          Interpolation i = Interpolation::Linear);
  AnimationClip& Rotation(std::string_view path, float time, const Quat& value,
                          Interpolation i = Interpolation::Linear);
  AnimationClip& Scale(std::string_view path, float time, const Vec3& value,
                       Interpolation i = Interpolation::Linear);
  AnimationClip& Float(std::string_view path, std::string_view property, float time, float value,
                       Interpolation i = Interpolation::Linear);
  /// A stepped 0/1 property key (for example "GameObject.active").
  AnimationClip& Bool(std::string_view path, std::string_view property, float time, bool value);
  AnimationClip& AddEvent(float time, std::string functionName);
  AnimationClip& AddEvent(float time, std::string functionName, int param);
  AnimationClip& AddEvent(float time, std::string functionName, float param);
  AnimationClip& AddEvent(float time, std::string functionName, std::string param);
  AnimationClip& AddEvent(AnimationEvent e);

  const std::vector<BoneTrack>& boneTracks() const { return bones_; }
  const std::vector<PropertyTrack>& propertyTracks() const { return properties_; }
  /// Events sorted by time.
  const std::vector<AnimationEvent>& events() const { return events_; }

  /// Local time within one pass for an unwrapped play time: wraps when looping, clamps otherwise.
  float WrapTime(double playTime) const;

 private:
  BoneTrack& Bone(std::string_view path, float time);
  PropertyTrack& Property(std::string_view path, std::string_view property, float time);

  std::string name_;
  std::vector<BoneTrack> bones_;
  std::vector<PropertyTrack> properties_;
  std::vector<AnimationEvent> events_;
  float length_ = 0;
  float keysLength_ = 0;
  bool loop_;
};

}  // namespace zen
