// RangedAnimations: the body animations of the soldiers that shoot, throw, charge or carry a
// bomb: a held aiming pose while "Archer" is set, and the kind's shot clip (on "Attack") whose
// events release and reload the missile at their key frames.
#pragma once

#include <memory>

#include "platform/anim/animator_controller.h"
#include "platform/scene/math.h"

class RangedAnimations {
 public:
  /// The kinds' shots.
  enum class Style { Bow, Spear, Stone, Poison, Sorcerer };

  static constexpr const char* AIM_STATE = "Aim";
  static constexpr const char* SHOT_STATE = "Shot";

  /// Key times of the shot clips' events, seconds.
  static constexpr float BOW_DRAW_TIME = 0.1f, BOW_SHOOT_TIME = 0.7f, BOW_REST_TIME = 0.75f,
                         BOW_RELOAD_TIME = 1.0f, BOW_LENGTH = 1.2f;
  static constexpr float THROW_RELEASE_TIME = 0.5f, THROW_RELOAD_TIME = 0.85f, THROW_LENGTH = 1.0f;
  static constexpr float POISON_LEFT_TIME = 0.45f, POISON_RIGHT_TIME = 0.8f, POISON_RELOAD_TIME = 1.05f,
                         POISON_LENGTH = 1.25f;

  /// The main controller of a kind for a rig of `scale`, shared per scale and style.
  static std::shared_ptr<const zen::AnimatorController> Controller(float scale, Style style);
  /// The boar rider's body: seated astride in every state, arms up at victory.
  static std::shared_ptr<const zen::AnimatorController> RiderController(float scale);
  /// How far the seat raises the rider's hips above a standing soldier's, for a 1.8 m figure.
  static constexpr float SEAT_HEIGHT = 0.42f;

  // The boar's animator: bool "Run", bool "Hit", trigger "Die". Its strike clip fires
  // "BoarAttackStart", "HitNow" and "BoarAttackDone" at these times (seconds).
  static constexpr float BOAR_START_TIME = 0.05f, BOAR_HIT_TIME = 0.32f, BOAR_DONE_TIME = 0.7f,
                         BOAR_HIT_LENGTH = 0.8f;
  static std::shared_ptr<const zen::AnimatorController> BoarController();

  /// The bomb carrier's weapon animator for a holder resting at `rest`: the rest state fires
  /// "WeaponHoldingPos"; the swing ("AttackIndex" 2, "Attack") lifts the bomb overhead with
  /// "ReadyBombCarrier", opens and closes the window and puts the bomb back with
  /// "ResetBombCarrierStick".
  static std::shared_ptr<const zen::AnimatorController> BombController(float scale, zen::Vec3 rest);
};
