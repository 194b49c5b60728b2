// Reading the finished frame back (screenshots to share, test pictures) and the PNG and Base64
// encodings that go with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zen {

class ScreenCapture {
 public:
  /// The last finished frame as 24-bit RGB, rows top to bottom; false (with a log line) when
  /// nothing has been drawn yet. `width`/`height` receive the size.
  static bool CaptureRGB(int& width, int& height, std::vector<uint8_t>& pixels);
  /// The colour of one pixel of the last frame (x, y from the top-left), RGB 0..255.
  static bool ReadPixel(int x, int y, uint8_t rgb[3]);
  /// PNG bytes of an image with `channels` (1, 3 or 4) bytes per pixel, rows top to bottom.
  static std::vector<uint8_t> EncodePng(int width, int height, int channels, const uint8_t* pixels);
  /// Captures the frame and writes it as a PNG file. On failure `why`, when given, says what went wrong:
  /// nothing drawn yet, or the file that cannot be written and the system's reason.
  static bool SavePng(const std::string& path, std::string* why = nullptr);
  /// Standard Base64 (RFC 4648, with '=' padding).
  static std::string Base64Encode(const uint8_t* data, size_t size);
  static std::string Base64Encode(const std::vector<uint8_t>& data) {
    return Base64Encode(data.data(), data.size());
  }
};

}  // namespace zen
