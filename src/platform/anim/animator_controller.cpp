/*
 * Assembles an animation state machine from chained calls and derives the slot tables that let
 * different clips share bones and properties. Names are hashed and resolved to vector indices
 * during the call, so a state or parameter has to be added before something refers to it. A state
 * or transition call with an unknown name logs a warning and changes nothing, while a condition on
 * an unknown parameter is stored in a form that cannot hold. Transitions are completed through a
 * builder that keeps a controller pointer and an index, so the controller must stay at its address
 * while a chain runs.
 */
#include "platform/anim/animator_controller.h"

#include "platform/anim/animator.h"
#include "platform/scene/log.h"

namespace zen {

// The typed Add functions all end here. Parameters are identified by hash alone, so a different
// name with the same hash is refused as a duplicate too. The first declaration keeps its type and
// default, and entries are only appended, so indices held by states and conditions stay valid.
AnimatorController& AnimatorController::AddParameter(std::string_view name,
                                                     AnimatorControllerParameterType type, float f, int i,
                                                     bool b) {
  int hash = Animator::StringToHash(name);
  if (FindParameter(hash) >= 0) {
    Log::Warningf("AnimatorController %s: parameter %.*s is declared twice", name_.c_str(), int(name.size()),
                  name.data());
    return *this;
  }
  parameters_.push_back({std::string(name), hash, type, f, i, b});
  return *this;
}

AnimatorController& AnimatorController::AddBool(std::string_view name, bool v) {
  return AddParameter(name, AnimatorControllerParameterType::Bool, 0, 0, v);
}
AnimatorController& AnimatorController::AddInt(std::string_view name, int v) {
  return AddParameter(name, AnimatorControllerParameterType::Int, 0, v, false);
}
AnimatorController& AnimatorController::AddFloat(std::string_view name, float v) {
  return AddParameter(name, AnimatorControllerParameterType::Float, v, 0, false);
}
AnimatorController& AnimatorController::AddTrigger(std::string_view name) {
  return AddParameter(name, AnimatorControllerParameterType::Trigger, 0, 0, false);
}

// A null clip is accepted: the state then gets empty slot lists and all-zero masks in layout().
AnimatorController& AnimatorController::AddState(std::string_view name,
                                                 std::shared_ptr<const AnimationClip> clip, float speed) {
  if (StateIndex(name) >= 0) {
    Log::Warningf("AnimatorController %s: state %.*s is declared twice", name_.c_str(), int(name.size()),
                  name.data());
    return *this;
  }
  AnimatorState s;
  s.name = std::string(name);
  s.nameHash = Animator::StringToHash(name);
  s.motion = std::move(clip);
  s.speed = speed;
  states_.push_back(std::move(s));
  // True only for the first state, because SetDefaultState cannot succeed while there are no
  // states.
  if (defaultState_ < 0) defaultState_ = 0;
  // The new clip may bring new bones and properties, and a cached layout would have no StateMap
  // for this state.
  layoutBuilt_ = false;
  return *this;
}

AnimatorController& AnimatorController::SetDefaultState(std::string_view name) {
  int i = StateIndex(name);
  if (i < 0)
    Log::Warningf("AnimatorController %s: no state %.*s", name_.c_str(), int(name.size()), name.data());
  else
    defaultState_ = i;
  return *this;
}

AnimatorController& AnimatorController::SetSpeedParameter(std::string_view state,
                                                          std::string_view parameter) {
  int s = StateIndex(state);
  int p = FindParameter(Animator::StringToHash(parameter));
  // The index checks come first so that parameters_ is never indexed with -1.
  if (s < 0 || p < 0 || parameters_[size_t(p)].type != AnimatorControllerParameterType::Float) {
    Log::Warningf("AnimatorController %s: cannot drive the speed of %.*s by %.*s", name_.c_str(),
                  int(state.size()), state.data(), int(parameter.size()), parameter.data());
    return *this;
  }
  states_[size_t(s)].speedParameter = p;
  return *this;
}

TransitionBuilder AnimatorController::Transition(int from, std::string_view to) {
  int t = StateIndex(to);
  if (t < 0) {
    Log::Warningf("AnimatorController %s: transition to unknown state %.*s", name_.c_str(), int(to.size()),
                  to.data());
    // Index -1 turns the rest of the chain into no-ops, so callers need not test for a refused
    // transition.
    return TransitionBuilder(this, -1);
  }
  AnimatorStateTransition tr;
  tr.from = from;
  tr.to = t;
  transitions_.push_back(std::move(tr));
  // An index is handed out, not a pointer, because adding further transitions may reallocate the
  // vector.
  return TransitionBuilder(this, int(transitions_.size() - 1));
}

TransitionBuilder AnimatorController::AddTransition(std::string_view from, std::string_view to) {
  int f = StateIndex(from);
  // StateIndex answers -1 for an unknown name, which is also the value of ANY_STATE. Passed on, a
  // misspelt source would become a transition from any state.
  if (f < 0) {
    Log::Warningf("AnimatorController %s: transition from unknown state %.*s", name_.c_str(),
                  int(from.size()), from.data());
    return TransitionBuilder(this, -1);
  }
  return Transition(f, to);
}

TransitionBuilder AnimatorController::AddAnyStateTransition(std::string_view to) {
  return Transition(AnimatorStateTransition::ANY_STATE, to);
}

int AnimatorController::StateIndex(std::string_view name) const {
  return FindState(Animator::StringToHash(name));
}

int AnimatorController::FindState(int nameHash) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].nameHash == nameHash) return int(i);
  return -1;
}

int AnimatorController::FindParameter(int nameHash) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].nameHash == nameHash) return int(i);
  return -1;
}

// Works in two passes, since the masks span all slots and the slot count is known only after the
// last clip. If state A animates "hip" and B animates "hip" and "arm", the bone slots are hip 0
// and arm 1; A maps to {0} and B to {0, 1}, and A's mask still has two entries, the second 0.
const AnimatorController::Layout& AnimatorController::layout() const {
  if (layoutBuilt_) return layout_;
  Layout l;
  auto boneSlot = [&](const std::string& path) {
    for (size_t i = 0; i < l.bonePaths.size(); ++i)
      if (l.bonePaths[i] == path) return int(i);
    l.bonePaths.push_back(path);
    return int(l.bonePaths.size() - 1);
  };
  // A slot is identified by path and property name together. The three vectors grow in step so
  // that one index serves them all.
  auto propertySlot = [&](const PropertyTrack& p) {
    for (size_t i = 0; i < l.propertyPaths.size(); ++i)
      if (l.propertyPaths[i] == p.path && l.propertyNames[i] == p.property) return int(i);
    l.propertyPaths.push_back(p.path);
    l.propertyNames.push_back(p.property);
    l.propertyStepped.push_back(0);
    return int(l.propertyPaths.size() - 1);
  };
  for (auto& s : states_) {
    Layout::StateMap m;
    if (s.motion) {
      for (auto& b : s.motion->boneTracks()) m.boneSlot.push_back(boneSlot(b.path));
      for (auto& p : s.motion->propertyTracks()) {
        int slot = propertySlot(p);
        // One constant curve marks the slot as stepped for the whole controller, even if other
        // clips interpolate the same property.
        if (p.curve.interpolation == Interpolation::Constant) l.propertyStepped[size_t(slot)] = 1;
        m.propertySlot.push_back(slot);
      }
    }
    // Pushed for states without a clip as well, so that a state index is valid in both lists.
    l.states.push_back(std::move(m));
  }
  for (size_t si = 0; si < states_.size(); ++si) {
    Layout::StateMap& m = l.states[si];
    m.boneMask.assign(l.bonePaths.size(), 0);
    m.propertyMask.assign(l.propertyPaths.size(), 0);
    const AnimationClip* clip = states_[si].motion.get();
    if (!clip) continue;
    for (size_t t = 0; t < clip->boneTracks().size(); ++t) {
      const BoneTrack& b = clip->boneTracks()[t];
      // A track with position and rotation keys but no scale keys gives 1 | 2 = 3.
      uint8_t mask = (b.position.empty() ? 0 : Layout::POSITION) |
                     (b.rotation.empty() ? 0 : Layout::ROTATION) | (b.scale.empty() ? 0 : Layout::SCALE);
      // Merged with OR because two tracks of one clip with the same path share a slot.
      m.boneMask[size_t(m.boneSlot[t])] |= mask;
    }
    // A track with an empty curve keeps its slot, but its mask stays 0.
    for (size_t t = 0; t < clip->propertyTracks().size(); ++t)
      if (!clip->propertyTracks()[t].curve.empty()) m.propertyMask[size_t(m.propertySlot[t])] = 1;
  }
  layout_ = std::move(l);
  layoutBuilt_ = true;
  return layout_;
}

TransitionBuilder& TransitionBuilder::Add(AnimatorConditionMode mode, std::string_view parameter,
                                          float threshold) {
  if (index_ < 0) return *this;
  int p = c_->FindParameter(Animator::StringToHash(parameter));
  if (p < 0) {
    // Kept as a condition that never holds, so a misspelt name cannot open a transition.
    Log::Warningf("AnimatorController %s: condition on unknown parameter %.*s", c_->name_.c_str(),
                  int(parameter.size()), parameter.data());
  }
  // For an unknown parameter p is -1 here.
  c_->transitions_[size_t(index_)].conditions.push_back({mode, p, threshold});
  return *this;
}

TransitionBuilder& TransitionBuilder::If(std::string_view p) { return Add(AnimatorConditionMode::If, p, 0); }
TransitionBuilder& TransitionBuilder::IfNot(std::string_view p) {
  return Add(AnimatorConditionMode::IfNot, p, 0);
}
TransitionBuilder& TransitionBuilder::Equals(std::string_view p, int v) {
  // The threshold is a float, so integers are exact only up to 16777216 in magnitude.
  return Add(AnimatorConditionMode::Equals, p, float(v));
}
TransitionBuilder& TransitionBuilder::NotEqual(std::string_view p, int v) {
  return Add(AnimatorConditionMode::NotEqual, p, float(v));
}
TransitionBuilder& TransitionBuilder::Greater(std::string_view p, float v) {
  return Add(AnimatorConditionMode::Greater, p, v);
}
TransitionBuilder& TransitionBuilder::Less(std::string_view p, float v) {
  return Add(AnimatorConditionMode::Less, p, v);
}
TransitionBuilder& TransitionBuilder::ExitTime(float normalizedTime) {
  if (index_ >= 0) {
    auto& t = c_->transitions_[size_t(index_)];
    // exitTime has a default of 1, so only this flag tells that an exit time was asked for.
    t.hasExitTime = true;
    t.exitTime = normalizedTime;
  }
  return *this;
}
TransitionBuilder& TransitionBuilder::Duration(float seconds) {
  // A negative length becomes 0: -0.5 gives a cross-fade of no duration.
  if (index_ >= 0) c_->transitions_[size_t(index_)].duration = seconds < 0 ? 0 : seconds;
  return *this;
}
TransitionBuilder& TransitionBuilder::CanTransitionToSelf(bool can) {
  if (index_ >= 0) c_->transitions_[size_t(index_)].canTransitionToSelf = can;
  return *this;
}

}  // namespace zen
