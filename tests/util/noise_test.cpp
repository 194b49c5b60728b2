#include "util/noise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Corners of the skewed simplex grid (integer points whose sum is a multiple of three).
TEST(NoiseTest, LatticePointsAreOneHalf) {
  const double points[][3] = {{0, 0, 0}, {1, 2, 3}, {2, 0, 1}, {-1, -2, -3}, {-3, -3, -3}, {300, 301, 302}};
  for (const auto& p : points) EXPECT_FLOAT_EQ(Util::Noise::GetNoise(p[0], p[1], p[2]), 0.5f);
}

// Reference values of Gustavson's formulation with Perlin's permutation; a wrong table entry, gradient
// order or simplex choice moves them.
TEST(NoiseTest, MatchesTheReferenceFormulation) {
  struct Case {
    double x, y, z;
    float expected;
  };
  const Case cases[] = {
      {0.5, 0, 0, 0.7148786008230451f},
      {0, 0.5, 0, 0.5268213991769548f},
      {0.3, 0.7, 1.9, 0.3252572192921812f},
      {-12.25, 3.5, 0.125, 0.5633001703262326f},
      {123.456, -7.89, 42.0, 0.5785903937757146f},
      {-512.75, 0, 0, 0.49999208984375f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Util::Noise::GetNoise(c.x, c.y, c.z), c.expected, 1e-6f) << c.x << "," << c.y << "," << c.z;
}

TEST(NoiseTest, StaysWithinZeroToOneAndIsContinuous) {
  float prev = Util::Noise::GetNoise(-50, 0.3, 0.7);
  for (int i = 1; i < 20000; ++i) {
    double x = -50 + i * 0.005;
    float n = Util::Noise::GetNoise(x, 0.3, 0.7);
    ASSERT_GE(n, 0.f);
    ASSERT_LE(n, 1.f);
    ASSERT_LT(std::fabs(n - prev), 0.05f) << "jump at x=" << x;
    prev = n;
  }
}

}  // namespace
