/*
 * Maps linear progress to eased progress with one closed formula per curve, holding no state.
 * Evaluate settles the ends and the default parameters first, so the formulas only see t strictly
 * between 0 and 1. Name and Parse translate between the enum and its text through one table.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <cstring>

namespace zen {
namespace {

constexpr float PI = 3.14159265358979f;

// Four parabolas of equal steepness. The first reaches 1 at t = 1/2.75; the others dip to 0.75,
// 0.9375 and 0.984375 and climb back to 1 where the next begins.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Elastic with amplitude a and period p; t in (0, 1).
float OutElastic(float t, float a, float p) {
  // Phase shift that makes the curve start at 0: with a = 2, asin(1/2) gives s = p/12, and 2 *
  // sin(-PI/6) + 1 = 0.
  float s;
  // An amplitude below 1 would put asin outside its domain, so it is raised to 1, where the shift
  // is p/4.
  if (a < 1) {
    a = 1;
    s = p / 4;
  } else
    s = p / (2 * PI) * std::asin(1 / a);
  return a * std::pow(2.f, -10 * t) * std::sin((t - s) * (2 * PI) / p) + 1;
}
float InElastic(float t, float a, float p) { return 1 - OutElastic(1 - t, a, p); }

// Indexed by the enum's value: a new Ease needs its name at the same position here.
constexpr const char* NAMES[] = {
    "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce"};

}  // namespace

float Easing::Evaluate(Ease ease, float t, float s, float p) {
  // Needed for exact ends, since some formulas miss them: InExpo would give 2^-10, about 0.001, at
  // t = 0.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (p <= 0) p = DEFAULT_PERIOD;
  bool elastic = ease == Ease::InElastic || ease == Ease::OutElastic || ease == Ease::InOutElastic;
  if (s < 0) s = elastic ? 1.f : DEFAULT_OVERSHOOT;
  float u = 1 - t;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * PI / 2);
    case Ease::OutSine:
      return std::sin(t * PI / 2);
    case Ease::InOutSine:
      return -(std::cos(PI * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - u * u;
    case Ease::InOutQuad:
      // The second half mirrors the first: t = 0.25 gives 0.125 and t = 0.75 gives 1 - 0.25 / 2 =
      // 0.875.
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - u * u * u;
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1 - u * u * u * u;
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.f) / 2;
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint:
      return 1 - u * u * u * u * u;
    case Ease::InOutQuint:
      return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.f) / 2;
    case Ease::InExpo:
      return std::pow(2.f, 10 * t - 10);
    case Ease::OutExpo:
      return 1 - std::pow(2.f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - u * u);
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - std::pow(-2 * t + 2, 2.f)) + 1) / 2;
    case Ease::InBack:
      return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack:
      return 1 + (s + 1) * u * u * u * -1 + s * u * u;
    case Ease::InOutBack: {
      float c = s * 1.525f;
      return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c + 1) * 2 * t - c)) / 2
                      : (std::pow(2 * t - 2, 2.f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
    case Ease::InElastic:
      return InElastic(t, s, p);
    case Ease::OutElastic:
      return OutElastic(t, s, p);
    case Ease::InOutElastic:
      // Each half runs a whole elastic curve at half height, with the period stretched by 1.5.
      return t < 0.5f ? InElastic(2 * t, s, p * 1.5f) / 2 : (1 + OutElastic(2 * t - 1, s, p * 1.5f)) / 2;
    case Ease::InBounce:
      return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // A value outside the enum eases linearly, in line with the name that Name gives it.
  return t;
}

const char* Easing::Name(Ease ease) {
  size_t i = size_t(ease);
  return i < sizeof(NAMES) / sizeof(NAMES[0]) ? NAMES[i] : "Linear";
}

// Matches case-sensitively and needs a non-null name; `out` is left untouched on failure.
bool Easing::Parse(const char* name, Ease& out) {
  for (size_t i = 0; i < sizeof(NAMES) / sizeof(NAMES[0]); ++i) {
    if (std::strcmp(NAMES[i], name) == 0) {
      out = Ease(i);
      return true;
    }
  }
  return false;
}

}  // namespace zen
