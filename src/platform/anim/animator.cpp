/*
 * Runs a controller's states on a transform hierarchy. Advance drives it all: it binds paths if
 * needed, steps one or two playbacks, finishes a fade or looks for a transition, writes the
 * blended pose and sends events last. current_ is the playing state and next_ the one being faded
 * in, with state -1 meaning none. Parameters, bones and properties sit in vectors indexed like the
 * controller's parameters and layout, so those vectors must be rebuilt whenever the controller
 * changes.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/anim_property.h"
#include "platform/anim/animation_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"

namespace zen {

using ParamType = AnimatorControllerParameterType;
using Layout = AnimatorController::Layout;

bool AnimatorStateInfo::IsName(std::string_view name) const {
  return Animator::StringToHash(name) == nameHash;
}

// Hashes byte by byte as unsigned char, so bytes above 127 do not depend on the sign of char. The
// product wraps modulo 2^32 and the result may be negative, so a negative id is an ordinary name
// and not an error value.
int Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return int(h);
}

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
  SetRuntimeAnimatorController(std::move(controller));
}

// Parameters, playback and the system slot start from their defaults. Copying system_ and
// systemSlot_ would make the copy claim the slot of the original.
Animator::Animator(const Animator& o)
    : Behaviour(o), updateMode(o.updateMode), controller_(o.controller_), speed_(o.speed_) {
  SetRuntimeAnimatorController(controller_);
}

Animator::~Animator() {
  // The system holds raw pointers, so an animator must leave it before its memory goes.
  if (system_) system_->Remove(this);
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  // Only marks the binding as stale; the paths are looked up in the next Advance, so this can run
  // from a constructor, before there is a hierarchy to search.
  bound_ = false;
  next_ = {};
  current_ = {};
  ResetParameters();
  if (controller_ && controller_->defaultState() >= 0) Enter(current_, controller_->defaultState(), 0);
}

void Animator::OnEnable() { gameObject().world().GetOrAddSubsystem<AnimationSystem>().Add(this); }

void Animator::OnDisable() {
  if (system_) system_->Remove(this);
}

// Fills params_ in the order of the controller's parameters, so an index from Param() fits both
// lists. The parameter type decides which union member is the valid one.
void Animator::ResetParameters() {
  params_.clear();
  if (!controller_) return;
  for (auto& p : controller_->parameters()) {
    Value v;
    switch (p.type) {
      case ParamType::Float:
        v.f = p.defaultFloat;
        break;
      case ParamType::Int:
        v.i = p.defaultInt;
        break;
      case ParamType::Bool:
        v.b = p.defaultBool;
        break;
      case ParamType::Trigger:
        v.b = false;
        break;
    }
    params_.push_back(v);
  }
}

void Animator::Enter(Playback& p, int state, double time) {
  p.state = state;
  // Equal times together with the fresh flag let an event exactly at the entry time fire, while
  // events before it are skipped.
  p.time = p.prevTime = time;
  p.fresh = true;
}

// --- parameters -------------------------------------------------------------------------------

void Animator::Warn(int id, const char* what) const {
  // One warning per id, whatever the message, so a call made every frame does not flood the log.
  // warned_ is mutable because the const getters report through here too.
  if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
  warned_.push_back(id);
  Log::Warningf("Animator on %s: %s parameter %d (%s)", name().c_str(), what, id,
                controller_ ? controller_->name().c_str() : "no controller");
}

// Turns an id into an index for params_, or -1 after a warning when the parameter is missing or
// has the wrong type.
int Animator::Param(int id, ParamType type) const {
  int i = controller_ ? controller_->FindParameter(id) : -1;
  if (i < 0) {
    Warn(id, "no such");
    return -1;
  }
  ParamType t = controller_->parameters()[size_t(i)].type;
  bool boolish = (type == ParamType::Bool || type == ParamType::Trigger) &&
                 (t == ParamType::Bool || t == ParamType::Trigger);
  // A Bool request also accepts a trigger, which is how GetTrigger reads through GetBool. The
  // reverse is refused: SetTrigger on a Bool parameter only warns. SetBool has to turn triggers
  // away itself.
  if (t != type && !(boolish && type == ParamType::Bool)) {
    Warn(id, "wrong type of");
    return -1;
  }
  return i;
}

void Animator::SetBool(int id, bool v) {
  int i = Param(id, ParamType::Bool);
  if (i >= 0 && controller_->parameters()[size_t(i)].type == ParamType::Bool)
    params_[size_t(i)].b = v;
  else if (i >= 0)
    Warn(id, "trigger set as bool");
}
void Animator::SetInteger(int id, int v) {
  if (int i = Param(id, ParamType::Int); i >= 0) params_[size_t(i)].i = v;
}
void Animator::SetFloat(int id, float v) {
  if (int i = Param(id, ParamType::Float); i >= 0) params_[size_t(i)].f = v;
}
void Animator::SetTrigger(int id) {
  if (int i = Param(id, ParamType::Trigger); i >= 0) params_[size_t(i)].b = true;
}
void Animator::ResetTrigger(int id) {
  if (int i = Param(id, ParamType::Trigger); i >= 0) params_[size_t(i)].b = false;
}
bool Animator::GetBool(int id) const {
  int i = Param(id, ParamType::Bool);
  return i >= 0 && params_[size_t(i)].b;
}
int Animator::GetInteger(int id) const {
  int i = Param(id, ParamType::Int);
  return i >= 0 ? params_[size_t(i)].i : 0;
}
float Animator::GetFloat(int id) const {
  int i = Param(id, ParamType::Float);
  return i >= 0 ? params_[size_t(i)].f : 0.f;
}

// --- playback control ------------------------------------------------------------------------

void Animator::Rebind() {
  // Binds at once instead of waiting for the next Advance, then starts over as if the controller
  // had just been set.
  if (!controller_) return;
  BindBones();
  ResetParameters();
  next_ = {};
  current_ = {};
  if (controller_->defaultState() >= 0) Enter(current_, controller_->defaultState(), 0);
}

void Animator::Play(int stateNameHash, float normalizedTime) {
  int s = controller_ ? controller_->FindState(stateNameHash) : -1;
  if (s < 0) {
    Log::Warningf("Animator on %s: Play of an unknown state (%d)", name().c_str(), stateNameHash);
    return;
  }
  const AnimationClip* clip = controller_->states()[size_t(s)].motion.get();
  next_ = {};
  // For a 2 second clip, 0.5 enters at 1 second. A state without a clip enters at 0.
  Enter(current_, s, double(normalizedTime) * (clip ? clip->length() : 0));
}

void Animator::CrossFade(int stateNameHash, float seconds) {
  int s = controller_ ? controller_->FindState(stateNameHash) : -1;
  if (s < 0) {
    Log::Warningf("Animator on %s: CrossFade to an unknown state (%d)", name().c_str(), stateNameHash);
    return;
  }
  if (next_.state >= 0) {  // an interrupted fade lands on its target first
    current_ = next_;
    next_ = {};
  }
  StartTransition(s, seconds);
}

AnimatorStateInfo Animator::Info(const Playback& p) const {
  AnimatorStateInfo info;
  if (!controller_ || p.state < 0) return info;
  const AnimatorState& st = controller_->states()[size_t(p.state)];
  float len = st.motion ? st.motion->length() : 0;
  info.nameHash = st.nameHash;
  info.length = len;
  // A state without a clip, or with one of zero length, reports 1, as if it had played through
  // once.
  info.normalizedTime = len > 0 ? float(p.time / len) : 1.f;
  info.speed = StateSpeed(p.state);
  info.loop = st.motion && st.motion->loop();
  return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const { return Info(current_); }
AnimatorStateInfo Animator::GetNextStateInfo() const { return Info(next_); }

// speedParameter is an index into params_ and its value is read as a float, so a state speed of 2
// with the parameter at 0.5 plays at 1. A negative index leaves the state speed alone.
float Animator::StateSpeed(int state) const {
  const AnimatorState& st = controller_->states()[size_t(state)];
  return st.speed * (st.speedParameter >= 0 ? params_[size_t(st.speedParameter)].f : 1.f);
}

// --- transitions ---------------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    // An unresolved parameter blocks the transition. This also protects CheckTransitions, which
    // indexes the parameter list with the same value once the conditions hold.
    if (c.parameter < 0) return false;
    ParamType type = controller_->parameters()[size_t(c.parameter)].type;
    const Value& v = params_[size_t(c.parameter)];
    // Doubles hold every int exactly, so large values compare without rounding. Bools and triggers
    // count as 1 or 0 in the numeric modes: a true bool is Greater than 0.5.
    double num = type == ParamType::Int     ? double(v.i)
                 : type == ParamType::Float ? double(v.f)
                                            : (v.b ? 1 : 0);
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        ok = (type == ParamType::Bool || type == ParamType::Trigger) && v.b;
        break;
      case AnimatorConditionMode::IfNot:
        ok = (type == ParamType::Bool || type == ParamType::Trigger) && !v.b;
        break;
      case AnimatorConditionMode::Equals:
        ok = num == double(c.threshold);
        break;
      case AnimatorConditionMode::NotEqual:
        ok = num != double(c.threshold);
        break;
      case AnimatorConditionMode::Greater:
        ok = num > double(c.threshold);
        break;
      case AnimatorConditionMode::Less:
        ok = num < double(c.threshold);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Works in units of clip lengths over the step from prevTime to time, so it has to run after
// Advance has moved current_.
bool Animator::ExitTimeReached(const AnimatorStateTransition& t) const {
  const AnimationClip* clip = controller_->states()[size_t(current_.state)].motion.get();
  float len = clip ? clip->length() : 0;
  // Without a length there is nothing to wait for, and the divisions below would be by zero.
  if (len <= 0) return true;
  double cur = current_.time / len, prev = current_.prevTime / len, e = t.exitTime;
  // These cases compare total play time: an exit time of 1.5 on a looping clip waits for one and a
  // half passes, and after that stays reached.
  if (!clip->loop() || e >= 1) return cur >= e;
  if (cur < e) return false;
  // Covers entry exactly on the exit time. Entering at 0.25 with an exit time of 0.25 crosses no
  // boundary in the floor test below, yet counts as reached.
  if (current_.fresh && prev <= e) return true;
  // The floor rises when the step crosses the fraction in some loop. With an exit time of 0.25,
  // going from 1.2 to 1.3 compares floor(1.05) = 1 with floor(0.95) = 0 and fires; going on to 1.4
  // gives 1 and 1 and does not.
  return std::floor(cur - e) > std::floor(prev - e);
}

// Starts at most one transition per call, the first in list order that passes, with the any-state
// ones tried in pass 0.
bool Animator::CheckTransitions() {
  const auto& trs = controller_->transitions();
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimatorStateTransition& t : trs) {
      if (pass == 0 ? t.from != AnimatorStateTransition::ANY_STATE : t.from != current_.state) continue;
      if (t.conditions.empty() && !t.hasExitTime) continue;
      // Otherwise a condition that stays true would restart the state it leads to on every frame.
      if (t.from == AnimatorStateTransition::ANY_STATE && !t.canTransitionToSelf && t.to == current_.state)
        continue;
      if (!ConditionsHold(t)) continue;
      if (t.hasExitTime && !ExitTimeReached(t)) continue;
      // Triggers are cleared only after the exit time test has passed, so a trigger set early in a
      // clip waits for the exit point instead of being lost.
      for (const AnimatorCondition& c : t.conditions)
        if (controller_->parameters()[size_t(c.parameter)].type == ParamType::Trigger)
          params_[size_t(c.parameter)].b = false;
      StartTransition(t.to, t.duration);
      return true;
    }
  }
  return false;
}

void Animator::StartTransition(int to, float duration) {
  // A cut leaves next_ empty. A fade therefore has a positive duration, which the division in
  // Advance relies on.
  if (duration <= 0) {
    next_ = {};
    Enter(current_, to, 0);
    return;
  }
  Enter(next_, to, 0);
  fadeElapsed_ = 0;
  fadeDuration_ = duration;
}

// --- binding and sampling --------------------------------------------------------------------

void Animator::BindBones() {
  const Layout& l = controller_->layout();
  Transform& root = transform();
  size_t nb = l.bonePaths.size(), np = l.propertyPaths.size();
  bones_.assign(nb, Ref<Transform>());
  boneFound_.assign(nb, 0);
  restPose_.assign(nb, Pose{});
  const std::string* missing = nullptr;
  int missingCount = 0;
  auto find = [&](const std::string& path) -> Transform* { return path.empty() ? &root : root.Find(path); };
  for (size_t i = 0; i < nb; ++i) {
    Transform* t = find(l.bonePaths[i]);
    if (!t) {
      if (!missing) missing = &l.bonePaths[i];
      ++missingCount;
      continue;
    }
    bones_[i] = t;
    // Lets WritePose tell a bone that was destroyed later, which calls for a new bind, from a path
    // that was never there, which must not cause a lookup every frame.
    boneFound_[i] = 1;
    restPose_[i] = {t->localPosition(), t->localRotation(), t->localScale()};
  }
  propertyTargets_.assign(np, Ref<Transform>());
  propertyIds_.assign(np, -1);
  restProps_.assign(np, 0.f);
  for (size_t i = 0; i < np; ++i) {
    propertyIds_[i] = AnimProperty::Find(l.propertyNames[i]);
    if (propertyIds_[i] < 0)
      Log::Warningf("Animator on %s: no animatable property %s", name().c_str(), l.propertyNames[i].c_str());
    Transform* t = find(l.propertyPaths[i]);
    if (!t) {
      if (!missing) missing = &l.propertyPaths[i];
      ++missingCount;
      continue;
    }
    propertyTargets_[i] = t;
    // The rest value is what a fade blends with when only one of the two states animates the
    // property.
    restProps_[i] = AnimProperty::Get(propertyIds_[i], t->gameObject(), 0);
  }
  if (missing)
    Log::Warningf("Animator on %s: %d animated path(s) not found below it (first: \"%s\")", name().c_str(),
                  missingCount, missing->c_str());
  // Gives the sample buffers their size; Sample copies into them and does not resize.
  poseA_ = restPose_;
  poseB_ = restPose_;
  propsA_ = restProps_;
  propsB_ = restProps_;
  bound_ = true;
}

void Animator::Sample(const Playback& p, std::vector<Pose>& poses, std::vector<float>& props) const {
  // Starting from rest gives defined values to the channels this clip does not animate and wipes
  // those left from the previous frame.
  std::copy(restPose_.begin(), restPose_.end(), poses.begin());
  std::copy(restProps_.begin(), restProps_.end(), props.begin());
  const AnimationClip* clip = controller_->states()[size_t(p.state)].motion.get();
  if (!clip) return;
  const Layout::StateMap& m = controller_->layout().states[size_t(p.state)];
  float t = clip->WrapTime(p.time);
  const auto& bones = clip->boneTracks();
  for (size_t i = 0; i < bones.size(); ++i) {
    // Track i of this clip is translated to a slot shared by all states of the controller, so both
    // sides of a fade line up by index.
    Pose& pose = poses[size_t(m.boneSlot[i])];
    const BoneTrack& b = bones[i];
    // Evaluate reads the first key, so an empty curve has to be skipped; the rest value then
    // stands.
    if (!b.position.empty()) pose.position = b.position.Evaluate(t);
    if (!b.rotation.empty()) pose.rotation = b.rotation.Evaluate(t);
    if (!b.scale.empty()) pose.scale = b.scale.Evaluate(t);
  }
  const auto& tracks = clip->propertyTracks();
  for (size_t i = 0; i < tracks.size(); ++i)
    if (!tracks[i].curve.empty()) props[size_t(m.propertySlot[i])] = tracks[i].curve.Evaluate(t);
}

void Animator::WritePose(float w) {
  const Layout& l = controller_->layout();
  bool fading = next_.state >= 0;
  Sample(current_, poseA_, propsA_);
  if (fading) Sample(next_, poseB_, propsB_);
  const Layout::StateMap& ma = l.states[size_t(current_.state)];
  const Layout::StateMap* mb = fading ? &l.states[size_t(next_.state)] : nullptr;
  for (size_t i = 0; i < bones_.size(); ++i) {
    // Channels that neither state marks are not written, so other code can move them.
    uint8_t mask = ma.boneMask[i] | (mb ? mb->boneMask[i] : 0);
    if (!mask) continue;
    Transform* t = bones_[i].get();
    if (!t) {
      if (boneFound_[i]) bound_ = false;  // a bone was destroyed: look the paths up again next frame
      continue;
    }
    Pose p = poseA_[i];
    if (mb) {
      const Pose& b = poseB_[i];
      p.position = Lerp(p.position, b.position, w);
      p.rotation = Slerp(p.rotation, b.rotation, w);
      p.scale = Lerp(p.scale, b.scale, w);
    }
    if ((mask & Layout::POSITION) && (mask & Layout::ROTATION))
      t->SetLocalPositionAndRotation(p.position, p.rotation);
    else if (mask & Layout::POSITION)
      t->SetLocalPosition(p.position);
    else if (mask & Layout::ROTATION)
      t->SetLocalRotation(p.rotation);
    if (mask & Layout::SCALE) t->SetLocalScale(p.scale);
  }
  for (size_t i = 0; i < propertyTargets_.size(); ++i) {
    if (!ma.propertyMask[i] && !(mb && mb->propertyMask[i])) continue;
    Transform* t = propertyTargets_[i].get();
    if (!t) continue;
    float v = propsA_[i];
    // A stepped property switches halfway and takes no in-between value: at weight 0.4 it keeps
    // the outgoing value, at 0.5 it takes the incoming one. Others blend, so 0 to 1 at weight 0.25
    // gives 0.25.
    if (mb) v = l.propertyStepped[i] ? (w >= 0.5f ? propsB_[i] : v) : Lerp(v, propsB_[i], w);
    AnimProperty::Set(propertyIds_[i], t->gameObject(), v);
  }
}

// Answers false when a handler destroyed this animator or changed its controller; the caller must
// then return without touching members.
bool Animator::FireEvents(const Playback& p) {
  if (p.state < 0) return true;
  // Holding the clip by shared_ptr keeps the event list alive while a handler swaps the controller
  // in the middle of the loop.
  std::shared_ptr<const AnimationClip> clip = controller_->states()[size_t(p.state)].motion;
  if (!clip || clip->events().empty()) return true;
  double lo = p.prevTime, hi = p.time, len = clip->length();
  // A state playing backwards, through a negative state speed, sends no events.
  if (hi < lo) return true;
  // Tested before controller_ is read after each message, because a destroyed animator no longer
  // has that member to compare.
  Ref<Animator> self(this);
  const AnimatorController* ctrl = controller_.get();
  auto fire = [&](const AnimationEvent& e) {
    GameObject& go = gameObject();
    switch (e.paramKind) {
      case AnimationEventParam::None:
        go.SendMessage(e.functionName);
        break;
      case AnimationEventParam::Int:
        go.SendMessage(e.functionName, e.intParameter);
        break;
      case AnimationEventParam::Float:
        go.SendMessage(e.functionName, e.floatParameter);
        break;
      case AnimationEventParam::String:
        go.SendMessage(e.functionName, e.stringParameter);
        break;
    }
    // A handler may destroy this animator or swap its controller; then the rest is dropped.
    return self.get() != nullptr && controller_.get() == ctrl;
  };
  // An event at 0.5 fires in the step from 0.4 to 0.5 and not again in the step from 0.5 to 0.6.
  // Only a fresh playback includes its lower end.
  auto inRange = [&](double u) { return (p.fresh ? u >= lo : u > lo) && u <= hi; };
  if (!clip->loop() || len <= 0) {
    // With an explicit length shorter than the keys, events beyond the end are left out.
    double end = std::max(0.0, len);
    for (const AnimationEvent& e : clip->events())
      if (e.time <= end && inRange(e.time) && !fire(e)) return false;
    return true;
  }
  // Visits each pass the step touches. With a length of 2 and a step from 1.5 to 4.5, passes 0 to
  // 2 are tried, and an event at 0.5 fires at 2.5 and 4.5, in play order.
  double k0 = std::floor(lo / len), k1 = std::floor(hi / len);
  k1 = std::min(k1, k0 + 1000);  // a frame cannot replay a clip more often than that
  for (double k = k0; k <= k1; ++k)
    for (const AnimationEvent& e : clip->events())
      if (inRange(k * len + e.time) && !fire(e)) return false;
  return true;
}

void Animator::Advance(float dt) {
  if (!controller_ || current_.state < 0) return;
  if (!bound_) BindBones();
  // A negative animator speed counts as a pause.
  float d = std::max(0.f, dt * speed_);
  // State speed scales play time but not the fade: with dt 0.1, animator speed 0.5 and state speed
  // 2, the clip moves 0.1 seconds and the fade 0.05.
  auto step = [&](Playback& p) {
    if (!p.fresh) p.prevTime = p.time;
    p.time += double(d * StateSpeed(p.state));
  };
  step(current_);
  if (next_.state >= 0) {
    step(next_);
    fadeElapsed_ += d;
  }
  // Playbacks whose events fire this frame, taken before the state changes below.
  Playback passed[3] = {current_, next_, Playback{}};
  // In the frame a fade completes no transition is tested, and both states still fire their events
  // from the copies above.
  if (next_.state >= 0) {
    if (fadeElapsed_ >= fadeDuration_) {
      current_ = next_;
      next_ = {};
    }
  } else if (CheckTransitions()) {
    passed[2] = next_.state >= 0 ? next_ : current_;  // the entered state fires its events at 0
  }
  // Cleared after the copies were taken, so the copies still include events at the entry time and
  // the next frame does not repeat them.
  current_.fresh = false;
  next_.fresh = false;
  // Pose before events, so handlers see this frame's transforms. Unused copies have state -1 and
  // send nothing.
  WritePose(next_.state >= 0 ? std::clamp(fadeElapsed_ / fadeDuration_, 0.f, 1.f) : 0.f);
  for (const Playback& p : passed)
    if (!FireEvents(p)) return;
}

}  // namespace zen
