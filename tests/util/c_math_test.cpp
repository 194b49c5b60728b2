/*
 * Checks the number helpers of CMath with tables of inputs and expected results: short number
 * texts, ordinals, percentages and signed angles. The tables concentrate on the borders where
 * rounding or the chosen format changes.
 */
#include "util/c_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The format is chosen before rounding, so 9999.5 becomes 10,000 and not 10K. From 10,000 one
// decimal is kept unless it is zero (20049 gives 20K), from 100,000 none, and from ten million the
// unit is KK.
TEST(CMathTest, FormatNumberWithK) {
  struct Case {
    double num;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {9999, "9,999"},
      {9999.4, "9,999"},
      {9999.5, "10,000"},
      {1234.5, "1,235"},
      {-1234, "-1,234"},
      {10000, "10K"},
      {12345, "12.3K"},
      {12350, "12.4K"},
      {20000, "20K"},
      {20049, "20K"},
      {20050, "20.1K"},
      {99999, "100K"},
      {100000, "100K"},
      {123456, "123K"},
      {999999, "1,000K"},
      {1000000, "1,000K"},
      {1500000, "1,500K"},
      {9999000, "9,999K"},
      {12345678, "12.3KK"},
      {100000000, "100KK"},
  };
  for (const Case& c : cases) EXPECT_EQ(CMath::FormatNumberWithK(c.num), c.text) << "num " << c.num;
}

TEST(CMathTest, GetIndexPostFix) {
  struct Case {
    int index;
    const char* text;
  };
  const Case cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"}, {4, "4th"},   {11, "11th"},
                        {21, "21th"}, {22, "22th"}, {0, "0th"}, {-1, "-1th"}, {-3, "-3th"}};
  for (const Case& c : cases) EXPECT_EQ(CMath::GetIndexPostFix(c.index), c.text);
}

TEST(CMathTest, GetPercentage) {
  EXPECT_FLOAT_EQ(CMath::GetPercentage(4.f), 25.f);
  // Float division by zero gives infinity here, not an error.
  EXPECT_EQ(CMath::GetPercentage(0.f), std::numeric_limits<float>::infinity());
  struct Case {
    int value, pct, result;
  };
  // The integer overload drops the fraction towards zero: 50 percent of -7 is -3.5 and gives -3.
  const Case cases[] = {{200, 50, 100}, {7, 50, 3}, {-7, 50, -3}, {99, 1, 0}, {3, 100, 3}};
  for (const Case& c : cases) EXPECT_EQ(CMath::GetPercentage(c.value, c.pct), c.result);
}

TEST(CMathTest, GetAngleIsSignedAboutUp) {
  EXPECT_NEAR(CMath::GetAngle({0, 0, 1}, {1, 0, 0}), 90.f, 1e-4f);  // turning right is positive
  EXPECT_NEAR(CMath::GetAngle({0, 0, 1}, {-1, 0, 0}), -90.f, 1e-4f);
  EXPECT_NEAR(CMath::GetAngle({0, 0, 1}, {0, 0, -1}), 180.f, 1e-3f);
}

}  // namespace
