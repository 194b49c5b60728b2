// Textures (CPU pixels, uploaded to the GPU when a renderer is running) and sprites cut from them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/math.h"

namespace zen {

enum class TextureFormat : uint8_t { R8, RGBA8 };

class Texture {
 public:
  /// A texture of w x h pixels; `pixels` may be null (zero-filled). Rows top to bottom.
  static std::shared_ptr<Texture> Create(int width, int height, TextureFormat format, const void* pixels,
                                         bool linearFilter = true);
  /// Loads a PNG file under the assets root; nullptr with a log line on failure.
  static std::shared_ptr<Texture> LoadPng(const char* assetsRelativePath);
  ~Texture();

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  bool linearFilter() const { return linear_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  /// Replaces the pixels (same size and format); the GPU copy is refreshed before the next draw.
  void Update(const void* pixels);
  /// Bumped by Update; the renderer re-uploads when it changes.
  uint32_t version() const { return version_; }

  /// Renderer-owned GPU handle (0 until uploaded). Not for game code.
  uint32_t gpuHandle = 0;
  uint32_t gpuVersion = 0;
  /// The GL context generation gpuHandle belongs to (a handle from a closed context is stale).
  uint32_t gpuContext = 0;

 private:
  Texture() = default;
  std::vector<uint8_t> pixels_;
  int width_ = 0, height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA8;
  bool linear_ = true;
  uint32_t version_ = 1;
};

/// A rectangle of a texture, with an optional nine-slice border (pixels of the texture).
struct Sprite {
  std::shared_ptr<Texture> texture;
  Vec4 uv{0, 0, 1, 1};      // u0, v0, u1, v1; v0 is the top row
  Vec4 border{0, 0, 0, 0};  // left, bottom, right, top in texture pixels
  float pixelsPerUnit = 100.f;
  Vec2 size() const {
    if (!texture) return {};
    return {(uv.z - uv.x) * float(texture->width()), (uv.w - uv.y) * float(texture->height())};
  }
};

}  // namespace zen
