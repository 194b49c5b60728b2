#include "util/c_math.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

float CMath::GetAngle(const zen::Vec3& angle1, const zen::Vec3& angel2) {
  float a = zen::Angle(angle1, angel2);
  return zen::Cross(angle1, angel2).y < 0 ? -a : a;
}

float CMath::GetPercentage(float number) { return 100.f / number; }

int CMath::GetPercentage(int value, int percentageValue) {
  return int(int64_t(value) * percentageValue / 100);
}

namespace {

// Doubles are formatted from their 15 significant digits, so 12.35 rounds as the 12.35 it was
// written as rather than as the 12.3499... it is stored as.
double SignificantDigits(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return std::strtod(buf, nullptr);
}

// Whole number with "," between groups of three digits.
std::string Grouped(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  int lead = int(digits.size()) % 3;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (int(i) - lead) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return n < 0 ? "-" + out : out;
}

}  // namespace

std::string CMath::FormatNumberWithK(double num) {
  if (num >= 100000) return FormatNumberWithK(num / 1000) + "K";
  if (num >= 10000) {
    long long tenths = std::llround(SignificantDigits(num / 1000) * 10);  // halves away from zero
    std::string s = std::to_string(tenths / 10);
    if (tenths % 10 != 0) s += "." + std::to_string(tenths % 10);
    return s + "K";
  }
  return Grouped(std::llround(SignificantDigits(num)));
}

std::string CMath::GetIndexPostFix(int index) {
  switch (index) {
    case 1:
      return "1st";
    case 2:
      return "2nd";
    case 3:
      return "3rd";
    default:
      return std::to_string(index) + "th";
  }
}
