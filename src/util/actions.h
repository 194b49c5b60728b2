// Small frame-driven animations: move, scale, rotate, jump, shake, fade and count up a number.
// Each operation returns a routine that the caller starts on one of its own components
// (`StartCoroutine(Actions::ZoomTo(go, PV::v_1_1_1, 0.3f))`) and may await to chain steps.
//
// The reference behaviour: the first step runs on the frame the routine is started, reading the
// start value; progress t advances by frame time / duration each frame (so the animations freeze at
// time scale 0) and the target is set to the linear interpolation at t clamped to [0, 1]. The
// target therefore reaches the exact end value on the last frame it is changed, the frame on which
// the frame times add up to at least the duration, and the routine ends one frame later.
// A routine ends early when its target object is destroyed.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/game_object.h"
#include "platform/scene/math.h"
#include "platform/scene/routine.h"

namespace zen {
class Image;
class Text;
}  // namespace zen

/// Timed actions. Every operation is a routine factory; nothing animates until the routine is started.
class Actions {
 public:
  /// Read and write access to a colour (of an image, a material, a label...).
  struct ColorAccess {
    std::function<zen::Color()> get;
    std::function<void(const zen::Color&)> set;
  };
  /// Where a counter writes its text.
  using TextSink = std::function<void(const std::string&)>;

  /// Local scale from its start value to `scale`.
  static zen::Routine ZoomTo(zen::GameObject* obj, zen::Vec3 scale, float duration);
  /// Local position from its start value to `position`.
  static zen::Routine Move(zen::GameObject* obj, zen::Vec3 position, float duration);
  /// Local position of `trans` from its start value to `position`.
  static zen::Routine Move(zen::Transform* trans, zen::Vec3 position, float duration);
  /// Like Move, but progress advances by the physics step length on each frame.
  static zen::Routine MoveWithFixedTime(zen::GameObject* obj, zen::Vec3 position, float duration);

  /// Local rotation := Slerp(this frame's local rotation, Euler(target), t): the turn runs ahead of a
  /// linear one and ends exactly on `target`.
  static zen::Routine RotateTo(zen::GameObject* obj, zen::Vec3 target, float duration);
  /// World rotation := Slerp(start rotation, target, t).
  static zen::Routine RotateTo(zen::GameObject* obj, zen::Quat target, float duration);
  /// Turns the object about `rotateDirection` in its own space by `speed` degrees per second, until
  /// stopped or the object is destroyed.
  static zen::Routine RotateAlways(zen::GameObject* g, zen::Vec3 rotateDirection, float speed);

  /// Local position := Lerp(startPosition, endPosition, t) + world up * max(0, sin(t * pi)) * jumpHeight.
  static zen::Routine Jump(zen::Transform* t, zen::Vec3 startPosition, zen::Vec3 endPosition,
                           float jumpDuration, float jumpHeight);
  /// Identical to Jump.
  static zen::Routine JumpTo(zen::Transform* t, zen::Vec3 startPosition, zen::Vec3 endPosition,
                             float jumpDuration, float jumpHeight);

  /// Shakes the local x and y with simplex noise at full strength for the first half of `duration`,
  /// fading out over the second half, keeping the local z; then moves back towards the saved local
  /// position by the factor `duration` clamped to [0, 1] (exactly back for a second or more).
  static zen::Routine DoShake(zen::GameObject* g, float duration, float magnitude, float shakingSpeed);

  /// Colour from its start value to the start colour with alpha `aValue`.
  static zen::Routine FadeTo(ColorAccess colour, float aValue, float duration);
  /// Colour := Lerp(this frame's colour, targetColor, t), so the change runs ahead of a linear fade;
  /// the last frame sets exactly `targetColor`.
  static zen::Routine ChangeColor(ColorAccess colour, zen::Color targetColor, float duration);

  /// Writes the integer part (towards zero) of Lerp(0, count, t) as decimal text; the last frame
  /// shows `count`.
  static zen::Routine Count(TextSink text, int count, float duration);

  // UI forms (actions_ui.cpp). A destroyed image or label ends the routine.
  /// Colour of a UI image from its start value to the start colour with alpha `aValue`.
  static zen::Routine FadeTo(zen::Image* image, float aValue, float duration);
  /// Colour of a UI label from its start value to the start colour with alpha `aValue`.
  static zen::Routine FadeTo(zen::Text* text, float aValue, float duration);
  /// ChangeColor of a UI image.
  static zen::Routine ChangeColor(zen::Image* g, zen::Color targetColor, float duration);
  /// Count into a UI label.
  static zen::Routine Count(zen::Text* text, int count, float duration);
};
