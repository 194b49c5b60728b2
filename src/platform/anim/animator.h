// Animator: plays an AnimatorController on a transform hierarchy. It binds the clips' bone paths to
// transforms once, samples the playing state (blending two during a cross-fade) every frame after
// Update and before LateUpdate, and sends the clips' events as named messages to the components of
// its own object.
//
// Event rule: an event fires once each time playback passes its time, in (previous, current] of
// the state's unwrapped play time, so also across loop boundaries and at any speed; an event at 0
// fires when the state is entered. During a cross-fade both the outgoing and the incoming state
// fire their events, until the fade completes.
//
// Transitions are tested in order: those from any state first, then those of the current state;
// none is tested while a cross-fade runs (a trigger set meanwhile stays set). A transition fires when
// all its conditions hold and, with an exit time, when the state's normalised time reaches it (for a
// looping state with an exit time below 1: when it passes the fraction in any loop). The triggers of
// the firing transition are consumed. A transition with neither conditions nor exit time never fires.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {

enum class AnimatorUpdateMode : uint8_t { Normal, UnscaledTime };

/// Where a layer's state stands.
struct AnimatorStateInfo {
  int nameHash = 0;
  /// Play time / clip length; the integer part counts completed loops.
  float normalizedTime = 0;
  /// Clip length in seconds.
  float length = 0;
  float speed = 1;
  bool loop = false;
  bool IsName(std::string_view name) const;
};

class Animator : public Behaviour {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);
  /// Copies the settings (controller, speed, update mode); the copy binds its own hierarchy.
  Animator(const Animator& o);
  ~Animator() override;

  /// A stable 32-bit hash of a parameter or state name (FNV-1a).
  static int StringToHash(std::string_view name);

  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
  /// Sets the controller, resets the parameters and enters its default state.
  void SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller);

  float speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  // Parameters. A missing parameter or one of another type logs a warning once and is ignored.
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetBool(int id, bool value);
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  void SetInteger(int id, int value);
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  void SetFloat(int id, float value);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  bool GetBool(int id) const;
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  int GetInteger(int id) const;
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  float GetFloat(int id) const;
  /// True while a trigger is set and not yet consumed.
  bool GetTrigger(std::string_view name) const { return GetBool(StringToHash(name)); }

  /// Binds the bone paths again, resets the parameters and returns to the default state at time 0.
  /// Call it after the hierarchy below the animator changed; destroyed bones rebind by themselves.
  void Rebind();
  /// Jumps to a state at once, ending any cross-fade.
  void Play(std::string_view stateName, float normalizedTime = 0) {
    Play(StringToHash(stateName), normalizedTime);
  }
  void Play(int stateNameHash, float normalizedTime = 0);
  /// Cross-fades to a state over `seconds`.
  void CrossFade(std::string_view stateName, float seconds) { CrossFade(StringToHash(stateName), seconds); }
  void CrossFade(int stateNameHash, float seconds);

  AnimatorStateInfo GetCurrentStateInfo() const;
  /// The state being faded in (all zero when not in a transition).
  AnimatorStateInfo GetNextStateInfo() const;
  bool IsInTransition() const { return next_.state >= 0; }
  /// Whether the animator has a controller with at least one state.
  bool hasController() const { return controller_ && current_.state >= 0; }

  /// Advances by `dt` seconds of game time, writes the pose and sends the events passed. The
  /// animation system calls it once per frame for every enabled animator.
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Playback {
    int state = -1;
    double time = 0;      // unwrapped seconds since the state was entered
    double prevTime = 0;  // at the previous advance
    bool fresh = true;    // entered since the last advance: events at prevTime fire too
  };
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
  };
  union Value {
    float f;
    int i;
    bool b;
  };

  void ResetParameters();
  void Enter(Playback& p, int state, double time);
  void BindBones();
  int Param(int id, AnimatorControllerParameterType type) const;
  void Warn(int id, const char* what) const;
  float StateSpeed(int state) const;
  bool CheckTransitions();
  bool ConditionsHold(const AnimatorStateTransition& t) const;
  bool ExitTimeReached(const AnimatorStateTransition& t) const;
  void StartTransition(int to, float duration);
  void Sample(const Playback& p, std::vector<Pose>& poses, std::vector<float>& props) const;
  void WritePose(float weight);
  bool FireEvents(const Playback& p);
  AnimatorStateInfo Info(const Playback& p) const;

  std::shared_ptr<const AnimatorController> controller_;
  float speed_ = 1;

  // Runtime state: rebuilt by SetRuntimeAnimatorController and Rebind, never copied.
  std::vector<Value> params_;
  Playback current_;
  Playback next_;
  float fadeElapsed_ = 0;
  float fadeDuration_ = 0;
  std::vector<Ref<Transform>> bones_;
  std::vector<Ref<Transform>> propertyTargets_;
  std::vector<int> propertyIds_;
  std::vector<uint8_t> boneFound_;  // bound to a transform at the last bind
  std::vector<Pose> restPose_, poseA_, poseB_;
  std::vector<float> restProps_, propsA_, propsB_;
  mutable std::vector<int> warned_;
  class AnimationSystem* system_ = nullptr;
  int systemSlot_ = -1;
  bool bound_ = false;
  friend class AnimationSystem;
};

}  // namespace zen
