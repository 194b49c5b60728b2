/*
 * Reads the last finished frame back from the GPU and turns pixels into PNG files or Base64 text.
 * CaptureRGB and ReadPixel both read the device's final framebuffer, and both return false while
 * there is no device or no finished frame. SavePng chains the steps: capture, encode in memory,
 * then write to disk. The reads need the GL context current on the calling thread, and they leave
 * the read framebuffer and pack alignment as they set them.
 */
#include "platform/render/screen_capture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/render/internal/gl_device.h"
#include "platform/render/internal/png_codec.h"
#include "platform/scene/log.h"

namespace zen {

bool ScreenCapture::CaptureRGB(int& width, int& height, std::vector<uint8_t>& pixels) {
  internal::GlDevice* d = internal::GlDevice::Get();
  if (!d || !d->hasFrame) {
    Log::Warning("ScreenCapture: no finished frame to capture");
    return false;
  }
  width = d->width;
  height = d->height;
  // RGBA is the one read-back format every GL and GLES context must support.
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d->final.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  pixels.resize(size_t(width) * size_t(height) * 3);
  // GL rows run bottom to top; pictures run top to bottom.
  for (int y = 0; y < height; ++y) {
    // With a height of 960, picture row 0 comes from GL row 959 and row 959 from GL row 0.
    const uint8_t* src = &rgba[size_t(height - 1 - y) * size_t(width) * 4];
    uint8_t* dst = &pixels[size_t(y) * size_t(width) * 3];
    for (int x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return true;
}

bool ScreenCapture::ReadPixel(int x, int y, uint8_t rgb[3]) {
  internal::GlDevice* d = internal::GlDevice::Get();
  // The bounds are those of the device's frame; on a false return rgb is left untouched.
  if (!d || !d->hasFrame || x < 0 || y < 0 || x >= d->width || y >= d->height) return false;
  uint8_t rgba[4];
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d->final.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, d->height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  rgb[0] = rgba[0], rgb[1] = rgba[1], rgb[2] = rgba[2];
  return true;
}

std::vector<uint8_t> ScreenCapture::EncodePng(int width, int height, int channels, const uint8_t* pixels) {
  return internal::EncodePng(width, height, channels, pixels);
}

bool ScreenCapture::SavePng(const std::string& path, std::string* why) {
  auto fail = [&](std::string reason) {
    Log::Warning("ScreenCapture: " + reason);
    if (why) *why = std::move(reason);
    return false;
  };
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  if (!CaptureRGB(w, h, rgb)) {
    // CaptureRGB has already logged this case, so it bypasses fail, which would log a second line.
    if (why) *why = "nothing has been rendered (is the game running without a renderer?)";
    return false;
  }
  std::vector<uint8_t> png = EncodePng(w, h, 3, rgb.data());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return fail("cannot write '" + path + "': " + std::strerror(errno));
  const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Saved now because fclose may overwrite errno before the message is built.
  const int writeError = errno;
  // Buffered bytes may reach the disk only on close, so a failed close counts as a failed write.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    return fail("writing '" + path + "' failed: " + std::strerror(written ? errno : writeError));
  }
  return true;
}

std::string ScreenCapture::Base64Encode(const uint8_t* data, size_t size) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  // Testing i + 2 < size rather than i < size - 2 keeps the unsigned arithmetic from wrapping for
  // sizes 0 and 1.
  for (; i + 2 < size; i += 3) {
    const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left. A lone 0x4D gives indices 19 and 16, so the output is "TQ=="; with
  // two bytes the third character carries data and one '=' remains.
  if (i < size) {
    uint32_t v = uint32_t(data[i]) << 16;
    if (i + 1 < size) v |= uint32_t(data[i + 1]) << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += i + 1 < size ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace zen
