/*
 * Checks the easing curves in two ways. A table compares single points with known values within
 * 1e-5, and a walk over the enum demands exact 0 and 1 at the ends, a name that parses back to the
 * same curve, and a midpoint of 0.5 for the in-out curves.
 */
#include "platform/tween/ease.h"

#include <gtest/gtest.h>

#include <string>

namespace zen::test {
namespace {

struct EaseCase {
  Ease ease;
  float t;
  float expected;
  // The test framework finds this friend by argument lookup and names a failing case as, for
  // example, OutQuad(0.5) instead of dumping its bytes.
  friend void PrintTo(const EaseCase& c, std::ostream* os) {
    *os << Easing::Name(c.ease) << "(" << c.t << ")";
  }
};

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTable, SpotValues) {
  EXPECT_NEAR(Easing::Evaluate(GetParam().ease, GetParam().t), GetParam().expected, 1e-5f);
}

// OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, for example. The back and elastic rows leave the range 0
// to 1, so the result must not be clamped.
INSTANTIATE_TEST_SUITE_P(
    Cases, EaseTable,
    ::testing::Values(EaseCase{Ease::Linear, 0.3f, 0.3f}, EaseCase{Ease::OutQuad, 0.5f, 0.75f},
                      EaseCase{Ease::InQuad, 0.5f, 0.25f}, EaseCase{Ease::InOutQuad, 0.25f, 0.125f},
                      EaseCase{Ease::InOutQuad, 0.75f, 0.875f}, EaseCase{Ease::OutCubic, 0.5f, 0.875f},
                      EaseCase{Ease::InQuart, 0.5f, 0.0625f}, EaseCase{Ease::OutQuint, 0.5f, 0.96875f},
                      EaseCase{Ease::OutSine, 0.5f, 0.70710678f}, EaseCase{Ease::InOutSine, 0.5f, 0.5f},
                      EaseCase{Ease::InExpo, 0.5f, 0.03125f}, EaseCase{Ease::OutExpo, 0.5f, 0.96875f},
                      EaseCase{Ease::OutCirc, 0.5f, 0.8660254f}, EaseCase{Ease::InBack, 0.5f, -0.0876975f},
                      EaseCase{Ease::OutBack, 0.5f, 1.0876975f}, EaseCase{Ease::OutBounce, 0.5f, 0.765625f},
                      EaseCase{Ease::InBounce, 0.5f, 0.234375f},
                      EaseCase{Ease::OutElastic, 0.15f, 1.35355339f}));

TEST(Easing, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
  // The walk needs enumerators without gaps from 0 and InOutBounce as the last one. A curve added
  // after it would not be visited.
  for (int i = 0; i <= int(Ease::InOutBounce); ++i) {
    Ease e = Ease(i);
    EXPECT_EQ(Easing::Evaluate(e, 0), 0.f) << Easing::Name(e);
    EXPECT_EQ(Easing::Evaluate(e, 1), 1.f) << Easing::Name(e);
    Ease parsed;
    ASSERT_TRUE(Easing::Parse(Easing::Name(e), parsed));
    EXPECT_EQ(parsed, e);
    // In-out curves are symmetric about the middle.
    if (std::string(Easing::Name(e)).rfind("InOut", 0) == 0) {
      EXPECT_NEAR(Easing::Evaluate(e, 0.5f), 0.5f, 1e-5f) << Easing::Name(e);
    }
  }
}

}  // namespace
}  // namespace zen::test
