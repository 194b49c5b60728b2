// RangedAnimations: the body animations of the soldiers that shoot, throw, charge or carry a
// bomb: a held aiming pose while "Archer" is set, and the kind's shot clip (on "Attack") whose
// events release and reload the missile at their key frames.
#pragma once

#include <memory>

#include "platform/anim/animator_controller.h"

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
};
