// SwipeGesture: turns a quick press-and-release of the primary pointer into one of four directions
// (right, left, up, down) and announces it through a static event. It reads input only while the
// event has a listener.
#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/math.h"

class SwipeGesture : public zen::Behaviour {
 public:
  /// (swipeDirection, swipeRotation, playerRotateDirection) of a recognised swipe.
  static inline zen::Event<void(const std::string&, zen::Vec3, zen::Vec3)> OnSwipe;

  /// Screen positions (pixels) of the press and the release.
  zen::Vec2 startPos, endPos;
  /// Time of the press, seconds since start; `endTime` is kept for symmetry and not used.
  float startTime = 0, endTime = 0;
  /// Minimum speed, pixels per second (strictly above).
  float minVelocity = 500;
  /// Minimum length, pixels (strictly above).
  float minSwipeDistance = 20;
  /// Reference axes of left and right, up and down.
  zen::Vec2 mXAxis{1, 0};
  zen::Vec2 mYAxis{0, 1};
  /// Half-width of each direction's cone, degrees.
  float angleRange = 45;

  void Update() override;
  /// Raises OnSwipe when `swipe` is fast and long enough and lies inside one direction's cone.
  /// Answers the direction word, or empty for no swipe.
  std::string CheckForSwipe(float velocity, zen::Vec2 swipe);
};
