// Colours from 0-255 channel values, as designers write them.
#pragma once

#include "platform/scene/math.h"

/// Colour helpers; channels in 0-255, results in the engine's 0-1 colour.
class Colors {
 public:
  static constexpr zen::Color RGBA(float r, float g, float b, float a) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }
  static constexpr zen::Color RGB(float r, float g, float b) {
    return {r / 255.f, g / 255.f, b / 255.f, 1.f};
  }
  /// The same red, green and blue with alpha a / 255.
  static constexpr zen::Color Alpha(const zen::Color& c, float a) { return {c.r, c.g, c.b, a / 255.f}; }
};
