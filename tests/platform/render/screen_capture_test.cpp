/*
 * Checks the two encoders behind saved and exported pictures: Base64 against known texts, and PNG
 * by decoding the result with the internal codec and comparing pixels.
 */
#include "platform/render/screen_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/render/internal/png_codec.h"

namespace zen {
namespace {

TEST(Base64, MatchesTheStandardVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (auto [in, out] : cases)
    EXPECT_EQ(ScreenCapture::Base64Encode(reinterpret_cast<const uint8_t*>(in), std::strlen(in)), out) << in;
  // High bytes must not be taken as negative. The first three split into the six-bit values 63,
  // 63, 56 and 0, which give "//4A"; the last byte alone needs two padding signs.
  const uint8_t bytes[] = {0xff, 0xfe, 0x00, 0x3f};
  EXPECT_EQ(ScreenCapture::Base64Encode(bytes, 4), "//4APw==");
}

TEST(Png, EncodedPicturesDecodeToTheSamePixels) {
  const int w = 5, h = 3;
  uint8_t rgb[w * h * 3];
  // The product wraps past 255 from i = 16 on, so neighbouring bytes differ and swapped channels
  // or rows would show.
  for (int i = 0; i < w * h * 3; ++i) rgb[i] = uint8_t(i * 17);
  std::vector<uint8_t> png = ScreenCapture::EncodePng(w, h, 3, rgb);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  int dw = 0, dh = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(internal::DecodePngRgba(png.data(), png.size(), dw, dh, rgba));
  ASSERT_EQ(dw, w);
  ASSERT_EQ(dh, h);
  for (int i = 0; i < w * h; ++i) {
    EXPECT_EQ(rgba[size_t(i) * 4 + 0], rgb[i * 3 + 0]);
    EXPECT_EQ(rgba[size_t(i) * 4 + 1], rgb[i * 3 + 1]);
    EXPECT_EQ(rgba[size_t(i) * 4 + 2], rgb[i * 3 + 2]);
    EXPECT_EQ(rgba[size_t(i) * 4 + 3], 255);
  }
  // A picture without width gives an empty result, not a header without pixels.
  EXPECT_TRUE(ScreenCapture::EncodePng(0, 3, 3, rgb).empty());
}

}  // namespace
}  // namespace zen
