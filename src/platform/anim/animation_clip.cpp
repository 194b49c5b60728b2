/*
 * Collects keys and events into a clip and maps play time into it. Each key call finds or creates
 * the track for its path, sets that track's interpolation and adds the key to its curve, while
 * events go into one list ordered by time. Keys and events alike push keysLength_ out to the
 * latest time seen; length() falls back on it when no explicit length is set, and WrapTime loops
 * or clamps against length().
 */
#include "platform/anim/animation_clip.h"

#include <cmath>

namespace zen {

float AnimationClip::length() const { return length_ > 0 ? length_ : keysLength_; }

AnimationClip& AnimationClip::SetLength(float seconds) {
  length_ = seconds > 0 ? seconds : 0;
  return *this;
}

// The returned reference points into bones_, and adding another path may move the elements, so
// callers use it at once and do not keep it.
BoneTrack& AnimationClip::Bone(std::string_view path, float time) {
  keysLength_ = std::max(keysLength_, time);
  for (auto& b : bones_)
    if (b.path == path) return b;
  bones_.push_back({std::string(path), {}, {}, {}});
  return bones_.back();
}

PropertyTrack& AnimationClip::Property(std::string_view path, std::string_view property, float time) {
  keysLength_ = std::max(keysLength_, time);
  for (auto& p : properties_)
    if (p.path == path && p.property == property) return p;
  properties_.push_back({std::string(path), std::string(property), {}});
  return properties_.back();
}

AnimationClip& AnimationClip::Position(std::string_view path, float time, const Vec3& value,
                                       Interpolation i) {
  Curve<Vec3>& c = Bone(path, time).position;
  // The last call wins: a Smooth key followed by one with the default argument turns the whole
  // track Linear.
  c.interpolation = i;
  c.Add(time, value);
  return *this;
}

AnimationClip& AnimationClip::Rotation(std::string_view path, float time, const Quat& value,
                                       Interpolation i) {
  Curve<Quat>& c = Bone(path, time).rotation;
  c.interpolation = i;
  // Keys are stored at unit length, since Evaluate passes them straight to Slerp.
  c.Add(time, value.Normalized());
  return *this;
}

AnimationClip& AnimationClip::Scale(std::string_view path, float time, const Vec3& value, Interpolation i) {
  Curve<Vec3>& c = Bone(path, time).scale;
  c.interpolation = i;
  c.Add(time, value);
  return *this;
}

AnimationClip& AnimationClip::Float(std::string_view path, std::string_view property, float time, float value,
                                    Interpolation i) {
  Curve<float>& c = Property(path, property, time).curve;
  c.interpolation = i;
  c.Add(time, value);
  return *this;
}

AnimationClip& AnimationClip::Bool(std::string_view path, std::string_view property, float time, bool value) {
  return Float(path, property, time, value ? 1.f : 0.f, Interpolation::Constant);
}

AnimationClip& AnimationClip::AddEvent(float time, std::string functionName) {
  AnimationEvent e;
  e.time = time;
  e.functionName = std::move(functionName);
  return AddEvent(std::move(e));
}

AnimationClip& AnimationClip::AddEvent(float time, std::string functionName, int param) {
  AnimationEvent e;
  e.time = time;
  e.functionName = std::move(functionName);
  e.paramKind = AnimationEventParam::Int;
  e.intParameter = param;
  return AddEvent(std::move(e));
}

AnimationClip& AnimationClip::AddEvent(float time, std::string functionName, float param) {
  AnimationEvent e;
  e.time = time;
  e.functionName = std::move(functionName);
  e.paramKind = AnimationEventParam::Float;
  e.floatParameter = param;
  return AddEvent(std::move(e));
}

AnimationClip& AnimationClip::AddEvent(float time, std::string functionName, std::string param) {
  AnimationEvent e;
  e.time = time;
  e.functionName = std::move(functionName);
  e.paramKind = AnimationEventParam::String;
  e.stringParameter = std::move(param);
  return AddEvent(std::move(e));
}

AnimationClip& AnimationClip::AddEvent(AnimationEvent e) {
  // An event after the last key lengthens the clip too, unless an explicit length is set.
  keysLength_ = std::max(keysLength_, e.time);
  // Stable: events at the same time fire in the order they were added.
  auto it = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(it, std::move(e));
  return *this;
}

float AnimationClip::WrapTime(double playTime) const {
  float len = length();
  if (len <= 0) return 0;
  if (!loop_) return playTime < len ? float(std::max(0.0, playTime)) : len;
  // With a length of 2, play time 5 gives 1 and -0.5 gives 1.5, since fmod keeps the sign of its
  // first operand. Exactly 2 gives 0, the start of the next pass.
  double w = std::fmod(playTime, double(len));
  if (w < 0) w += len;
  return float(w);
}

}  // namespace zen
