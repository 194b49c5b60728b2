/*
 * Records the pointer's press, measures the stroke at its release and hands speed and vector to
 * CheckForSwipe, which picks a direction by angle and raises OnSwipe.
 */
#include "camera/swipe_gesture.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/scene/time.h"

namespace {
float AngleDeg(zen::Vec2 a, zen::Vec2 b) {
  // Both vectors must have unit length. Rounding can push their dot product just past 1, where
  // acos would give NaN, hence the clamp.
  return std::acos(std::clamp(zen::Dot(a, b), -1.f, 1.f)) * 57.29577951f;
}
}  // namespace

void SwipeGesture::Update() {
  if (OnSwipe.Empty()) return;
  if (zen::Input::GetMouseButtonDown(0)) {
    zen::Vec3 p = zen::Input::mousePosition();
    startPos = {p.x, p.y};
    startTime = zen::Time::time();
  }
  if (zen::Input::GetMouseButtonUp(0)) {
    zen::Vec3 p = zen::Input::mousePosition();
    endPos = {p.x, p.y};
    zen::Vec2 swipe = endPos - startPos;
    float held = zen::Time::time() - startTime;
    // A press and release within one frame has no duration: count it as infinitely fast, so that only
    // the length decides.
    float velocity = held > 0 ? swipe.Length() / held : INFINITY;
    CheckForSwipe(velocity, swipe);
  }
}

std::string SwipeGesture::CheckForSwipe(float velocity, zen::Vec2 swipe) {
  // Written as negated "greater than" tests, so NaN is rejected along with values equal to the
  // limits.
  if (!(velocity > minVelocity) || !(swipe.Length() > minSwipeDistance)) return {};
  zen::Vec2 n = swipe.Normalized();
  const float a = AngleDeg(n, mXAxis);
  std::string dir;
  zen::Vec3 swipeRotation, playerRotation;
  // The x axis is tried first. A swipe of (100, 50) lies about 27 degrees from it and is "right";
  // (100, 200) lies about 63 degrees away and falls through to "up".
  if (a < angleRange) {
    dir = "right";
    swipeRotation = playerRotation = {0, 0, -90};
  } else if (180 - a < angleRange) {
    dir = "left";
    swipeRotation = playerRotation = {0, 0, 90};
  } else {
    const float b = AngleDeg(n, mYAxis);
    if (b < angleRange) {
      dir = "up";
      swipeRotation = {90, 0, 0};
      playerRotation = {0, 0, 0};
    } else if (180 - b < angleRange) {
      dir = "down";
      swipeRotation = {-90, 0, 0};
      playerRotation = {0, 0, 180};
    } else {
      // At a range of 45 an exact diagonal lies in no cone, since the comparisons are strict.
      return {};
    }
  }
  OnSwipe.Invoke(dir, swipeRotation, playerRotation);
  return dir;
}
