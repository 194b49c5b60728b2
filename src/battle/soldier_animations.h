// The soldier's animations: idle, walk and run cycles, the get-up from lying and three victory dances
// for the humanoid rig, the main animator's state machine with the unit's parameters, and the
// weapon animator's controller.
#pragma once

#include <memory>
#include <string_view>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/puppet/humanoid_rig.h"
#include "platform/scene/transform.h"

class SoldierAnimations {
 public:
  // Parameters of the main animator (the animated character).
  static constexpr const char* RUNNING = "Running";
  static constexpr const char* RUNNING_INDEX = "RunningIndex";
  static constexpr const char* BOXING = "Boxing";
  static constexpr const char* BOXING_INDEX = "BoxingIndex";
  static constexpr const char* ATTACK = "Attack";
  static constexpr const char* ARCHER = "Archer";
  static constexpr const char* WALK = "Walk";
  static constexpr const char* WALK_INDEX = "WalkIndex";
  static constexpr const char* ATTACK_INDEX = "AttackIndex";
  static constexpr const char* GO_TO_NORMAL = "GoToNormal";
  static constexpr const char* VICTORY = "Victory";
  // Extra trigger of the weapon animator (the rider's fall).
  static constexpr const char* DEAD = "Dead";

  // States of the main animator.
  static constexpr const char* IDLE_STATE = "Idle";
  static constexpr const char* WALK_STATE = "Walk";
  static constexpr const char* RUN_STATE = "Run";
  /// "Victory1", "Victory2", "Victory3" for n = 1..3.
  static const char* VictoryState(int n);
  /// The weapon animator's rest state.
  static constexpr const char* WEAPON_NORMAL_STATE = "Normal";
  /// "WalkIndex" value that selects the walking gait; other values run.
  static constexpr int WALKING_GAIT = 3;

  /// Path of a rig bone below the animated character ("Hips/Spine/Head").
  static const char* BonePath(zen::HumanoidRig::Bone bone);

  /// Clips for a rig of `scale` (1 = 1.8 m tall); built once per scale and shared.
  static std::shared_ptr<const zen::AnimationClip> Idle(float scale = 1);
  static std::shared_ptr<const zen::AnimationClip> Walk(float scale = 1);
  static std::shared_ptr<const zen::AnimationClip> Run(float scale = 1);
  /// Getting up from lying: a squat with the feet under the body rising into the idle stance, over
  /// planted feet (hips, legs and trunk only).
  static std::shared_ptr<const zen::AnimationClip> GetUp(float scale = 1);
  /// Seconds the get-up holds its squat while the lying body gathers into it, its whole length, and
  /// the last part of it over which the pose is handed back to the animation playing.
  static constexpr float GET_UP_GATHER = 0.1f;
  static constexpr float GET_UP_LENGTH = 0.6f;
  static constexpr float GET_UP_HAND_BACK = 0.15f;
  /// n = 1: jump with the arms up; 2: fist pump; 3: a little dance.
  static std::shared_ptr<const zen::AnimationClip> Victory(int n, float scale = 1);

  /// A new main controller with every parameter, the idle, walk, run and victory states and their
  /// transitions; kinds may add their attack states before an animator uses it.
  static std::shared_ptr<zen::AnimatorController> CreateController(float scale = 1);
  /// The shared main controller for `scale`.
  static std::shared_ptr<const zen::AnimatorController> Controller(float scale = 1);
  /// Poses the hips, legs and trunk of an animated character (the main animator's transform) as
  /// the get-up has them `seconds` after it began, over the pose its animator wrote; false (and
  /// nothing changed) before it begins and once it is over.
  static bool PoseGettingUp(zen::Transform& character, float seconds);
  /// The shared weapon controller: "AttackIndex", "Attack", "GoToNormal", "Dead" and a rest state.
  static std::shared_ptr<const zen::AnimatorController> WeaponController();

  // The melee swing of the weapon animator (on Holder1, animating the holder itself).
  /// Weapon animator state of the swing.
  static constexpr const char* SWING_STATE = "Swing";
  /// "AttackIndex" of the swing.
  static constexpr int SWING_INDEX = 2;
  /// Key times of the swing's events, seconds: the window opens and closes.
  static constexpr float SWING_HIT_TIME = 0.3f;
  static constexpr float SWING_END_TIME = 0.75f;
  /// The punch's key times, seconds: the fist drawn back, fully out, and its window, which opens
  /// before the fist can reach anyone and closes as it comes back.
  static constexpr float PUNCH_DRAW_TIME = 0.1f;
  static constexpr float PUNCH_OUT_TIME = 0.22f;
  static constexpr float PUNCH_HIT_TIME = 0.05f;
  static constexpr float PUNCH_END_TIME = 0.6f;
  /// Length of the swing clip, seconds.
  static constexpr float SWING_LENGTH = 1.0f;
  /// How the holder moves in a swing, and the kind's extra events.
  enum class SwingStyle {
    /// An overhead blow.
    Overhead,
    /// A fist straight forward.
    Punch,
    /// A shield pushed forward: "SetShieldToHolder" as it starts, "SetShieldToHand" as it ends.
    ShieldBash,
    /// An overhead blow with the stick's burst ("MagicStick") as it comes down, moved between
    /// hand and holder as the shield is.
    MagicStick,
  };
  /// Key time of the stick's burst, seconds.
  static constexpr float MAGIC_STICK_TIME = 0.42f;
  /// The melee weapon controller for a rig of `scale` whose holder rests at `restPosition` (its
  /// local position): a rest state that fires "WeaponHoldingPos" on entry, and the swing
  /// ("AttackIndex" 2 and "Attack") with "SetToHitting" and "SetToNotHitting" and the style's
  /// events; "GoToNormal" ends it early.
  static std::shared_ptr<const zen::AnimatorController> SwingController(
      float scale, zen::Vec3 restPosition, SwingStyle style = SwingStyle::Overhead);
};
