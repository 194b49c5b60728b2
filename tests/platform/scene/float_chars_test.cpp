// The printf/strtof float conversions the browser build's settings store uses must say exactly what the
// standard's to_chars/from_chars say, which the desktop has: same text out, same value and end back.
#include "platform/scene/float_chars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace zen {
namespace {

// The reference: to_chars without a precision writes the shortest text that reads back as the same
// float.
std::string StdText(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string PortableText(float v) {
  char buf[64];
  auto r = internal::PortableFloatToChars(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

// Significant digits of a number's text: no sign, point, exponent, leading or trailing zeros.
size_t SignificantDigits(const std::string& text) {
  std::string d;
  for (char c : text) {
    // The exponent's digits say nothing about precision, so counting stops there. That makes
    // "1200" and "1.2e+03" both count as 2.
    if (c == 'e' || c == 'E') break;
    if (c >= '0' && c <= '9') d += c;
  }
  // Zeros at both ends are cut by position: "0.0012" gives the digits 00012, the first non-zero at
  // 3 and the last at 4, so 2. A zero has no such digit and counts as 1.
  const size_t first = d.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  return d.find_last_not_of('0') - first + 1;
}

TEST(FloatChars, WritesTheShortestRoundTripText) {
  const float named[] = {0.f,
                         -0.f,
                         1.f,
                         -1.f,
                         0.1f,
                         0.5f,
                         1.f / 3,
                         1e-7f,
                         3e38f,
                         1e10f,
                         123456.f,
                         1234567.f,
                         16777216.f,
                         0.3f,
                         std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  for (float v : named) {
    const std::string text = PortableText(v);
    // The same value comes back, with no more digits than the standard's shortest form.
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    // Infinity is written as a word, so there are no digits to compare.
    if (std::isfinite(v)) {
      EXPECT_LE(SignificantDigits(text), SignificantDigits(StdText(v))) << text;
    }
  }
  // The fixed seed gives the same bit patterns on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    uint32_t b = bits(rng);
    float v;
    // Random bits, not random values, reach tiny, huge and subnormal floats alike. Copying the
    // bytes reinterprets them without breaking the aliasing rules.
    std::memcpy(&v, &b, sizeof v);
    // Patterns with all exponent bits set are infinity or NaN, about 1 in 256, and are passed
    // over.
    if (!std::isfinite(v)) continue;
    const std::string text = PortableText(v);
    ASSERT_LE(SignificantDigits(text), SignificantDigits(StdText(v))) << text << " vs " << StdText(v);
    float back = 0;
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), back).ec, std::errc()) << text;
    ASSERT_EQ(back, v);
  }
}

TEST(FloatChars, TooSmallBufferIsReported) {
  char buf[3];
  // Three characters cannot hold this value's digits in any notation, so the error must come back
  // instead of a cut-off text.
  EXPECT_EQ(internal::PortableFloatToChars(buf, buf + sizeof buf, 0.123456f).ec, std::errc::value_too_large);
}

TEST(FloatChars, ParsesAsFromCharsDoes) {
  // Text, whether it parses, how much of it is read.
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {{"1.5", true},       {"-2", true},     {"1e3", true},     {".5", true},
                        {"5.", true},        {"1.5abc", true}, {"0x10", true},    {"inf", true},
                        {"-infinity", true}, {"nan", true},    {"", false},       {"+1", false},
                        {" 1", false},       {"abc", false},   {"-", false},      {"e5", false},
                        {"1e", true},        {"1e999", false}, {"-1e-999", false}};
  for (const Case& c : cases) {
    const char* first = c.text;
    const char* last = c.text + std::strlen(c.text);
    // Both results start at 7, a value that none of the texts stands for.
    float mine = 7, theirs = 7;
    auto m = internal::PortableFloatFromChars(first, last, mine);
    auto t = std::from_chars(first, last, theirs);
    EXPECT_EQ(m.ec == std::errc(), c.ok) << c.text;
    // The kind of error must agree too: "abc" is not a number, while "1e999" is one that does not
    // fit a float.
    EXPECT_EQ(m.ec, t.ec) << c.text;
    // The end pointers show how much was read: three characters of "1.5abc", and just the 0 of
    // "0x10", since the hex prefix is not part of the general format.
    EXPECT_EQ(m.ptr - first, t.ptr - first) << c.text;
    // NaN compares unequal even to itself, so for it the error code and the end position have to
    // do.
    if (c.ok && !std::isnan(theirs)) {
      EXPECT_EQ(mine, theirs) << c.text;
      // 0 and -0 compare equal, so the sign is checked on its own.
      EXPECT_EQ(std::signbit(mine), std::signbit(theirs)) << c.text;
    }
  }
}

}  // namespace
}  // namespace zen
