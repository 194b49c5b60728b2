// Small decorations that run by themselves every frame: a billboard that faces the main camera, a
// back-and-forth mover along local x and constant spinners about one axis.
#pragma once

#include "platform/scene/component.h"

/// Turns its object to look at the main camera, with world down as the up hint.
class Billboard : public zen::Behaviour {
 public:
  void Update() override;
};

/// Moves along local x between `minX` and `maxX` at 1 / `moveDuration` units per second.
class XMove : public zen::Behaviour {
 public:
  /// Seconds per world unit of travel.
  float moveDuration = 1;
  /// Right and left turning points (local x).
  float maxX = 2;
  float minX = 2;
  /// +1 right, -1 left.
  int moveDirection = 1;
  /// Start left with a chance of one in five.
  bool randomDirection = true;

  void Start() override;
  void Update() override;
};

/// Spins about its own x axis at `rotationSpeed` degrees per second.
class XRotation : public zen::Behaviour {
 public:
  float rotationSpeed = 20;
  void Update() override;
};

/// Spins about the world up axis.
class YRotation : public zen::Behaviour {
 public:
  float rotationSpeed = 20;
  void Update() override;
};

/// Spins about the forward axis: its own when `isSelf`, else the world's.
class ZRotation : public zen::Behaviour {
 public:
  float rotationSpeed = 20;
  bool isSelf = false;
  void Update() override;
};

/// Spins about its own forward axis (the usual UI spinner).
class SimpleRotation : public zen::Behaviour {
 public:
  float rotationSpeed = 20;
  void Update() override;
};
