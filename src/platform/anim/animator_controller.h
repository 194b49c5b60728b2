// The state machine an Animator runs: parameters, states (each playing a clip) and transitions on
// conditions over the parameters, with exit times and cross-fades. Built in code, then shared by
// every animator of a unit template; it must not change once an animator uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"

namespace zen {

enum class AnimatorControllerParameterType : uint8_t { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  int nameHash = 0;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode : uint8_t {
  If,        // bool true, or trigger set
  IfNot,     // bool false
  Equals,    // int
  NotEqual,  // int
  Greater,   // int or float
  Less,      // int or float
};

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  int parameter = -1;  // index into parameters(); -1 never holds
  float threshold = 0;
};

struct AnimatorState {
  std::string name;
  int nameHash = 0;
  std::shared_ptr<const AnimationClip> motion;
  float speed = 1;
  int speedParameter = -1;  // float parameter multiplying speed, or -1
};

/// A transition from `from` (or from any state when `from` is ANY_STATE) to `to`.
struct AnimatorStateTransition {
  static constexpr int ANY_STATE = -1;
  int from = ANY_STATE;
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  /// Normalised time of the source state at which the transition may fire.
  float exitTime = 1;
  /// Cross-fade length in seconds.
  float duration = 0.25f;
  /// For transitions from any state: whether it may restart the state that is already playing.
  bool canTransitionToSelf = true;
};

class AnimatorController;

/// Chainable set-up of one transition, answered by AddTransition and AddAnyStateTransition.
class TransitionBuilder {
 public:
  TransitionBuilder(AnimatorController* c, int index) : c_(c), index_(index) {}
  TransitionBuilder& If(std::string_view parameter);
  TransitionBuilder& IfNot(std::string_view parameter);
  TransitionBuilder& Equals(std::string_view parameter, int value);
  TransitionBuilder& NotEqual(std::string_view parameter, int value);
  TransitionBuilder& Greater(std::string_view parameter, float value);
  TransitionBuilder& Less(std::string_view parameter, float value);
  TransitionBuilder& ExitTime(float normalizedTime);
  /// Cross-fade seconds.
  TransitionBuilder& Duration(float seconds);
  TransitionBuilder& CanTransitionToSelf(bool can);

 private:
  TransitionBuilder& Add(AnimatorConditionMode mode, std::string_view parameter, float threshold);
  AnimatorController* c_;
  int index_;  // -1 when the transition was refused
};

class AnimatorController {
 public:
  explicit AnimatorController(std::string name = "Controller") : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // Authoring: parameters first, then states, then transitions (they refer to both by name).
  AnimatorController& AddBool(std::string_view name, bool defaultValue = false);
  AnimatorController& AddInt(std::string_view name, int defaultValue = 0);
  AnimatorController& AddFloat(std::string_view name, float defaultValue = 0);
  AnimatorController& AddTrigger(std::string_view name);
  /// Adds a state; the first one added is the default state.
  AnimatorController& AddState(std::string_view name, std::shared_ptr<const AnimationClip> clip,
                               float speed = 1);
  AnimatorController& SetDefaultState(std::string_view name);
  /// Multiplies the state's speed by a float parameter.
  AnimatorController& SetSpeedParameter(std::string_view state, std::string_view parameter);
  TransitionBuilder AddTransition(std::string_view from, std::string_view to);
  TransitionBuilder AddAnyStateTransition(std::string_view to);

  const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorStateTransition>& transitions() const { return transitions_; }
  int defaultState() const { return defaultState_; }
  /// Index of the state or parameter with that name hash, or -1.
  int FindState(int nameHash) const;
  int FindParameter(int nameHash) const;

  /// What animators bind to: every bone path and property the clips animate, and per state the
  /// mapping of its clip's tracks to those slots. Built on first use.
  struct Layout {
    enum Channel : uint8_t { POSITION = 1, ROTATION = 2, SCALE = 4 };
    struct StateMap {
      std::vector<int> boneSlot;          // per bone track of the clip
      std::vector<int> propertySlot;      // per property track of the clip
      std::vector<uint8_t> boneMask;      // per bone slot: channels this state animates
      std::vector<uint8_t> propertyMask;  // per property slot: 1 when animated
    };
    std::vector<std::string> bonePaths;
    std::vector<std::string> propertyPaths;
    std::vector<std::string> propertyNames;
    std::vector<uint8_t> propertyStepped;  // blended by switching at half weight, not linearly
    std::vector<StateMap> states;
  };
  const Layout& layout() const;

 private:
  friend class TransitionBuilder;
  AnimatorController& AddParameter(std::string_view name, AnimatorControllerParameterType type, float f,
                                   int i, bool b);
  int StateIndex(std::string_view name) const;
  TransitionBuilder Transition(int from, std::string_view to);

  std::string name_;
  std::vector<AnimatorControllerParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorStateTransition> transitions_;
  int defaultState_ = -1;
  mutable Layout layout_;
  mutable bool layoutBuilt_ = false;
};

}  // namespace zen
