// Number helpers of the screens: signed yaw angles, percentages and compact number texts.
#pragma once

#include <string>

#include "platform/scene/math.h"

/// Stateless maths and number formatting.
class CMath {
 public:
  /// Unsigned angle between the vectors (0 to 180 degrees), negated when cross(angle1, angel2).y < 0.
  static float GetAngle(const zen::Vec3& angle1, const zen::Vec3& angel2);
  /// 100 / number: the share one item of `number` items makes (infinity for 0).
  static float GetPercentage(float number);
  /// value * percentageValue / 100 in integer arithmetic, truncating towards zero.
  static int GetPercentage(int value, int percentageValue);
  /// Compact text: below 10000 with thousands separators ("9,999"), below 100000 thousands with at
  /// most one decimal and "K" ("12.3K"), above that the thousands formatted again with "K" ("1,000K").
  static std::string FormatNumberWithK(double num);
  /// "1st", "2nd", "3rd"; every other number followed by "th" ("11th", "21th", "0th").
  static std::string GetIndexPostFix(int index);
};
