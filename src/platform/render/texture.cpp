/*
 * Keeps a texture's pixels in CPU memory and counts their changes. LoadPng decodes a file to RGBA
 * and passes it to Create, which copies the pixels; nothing here uploads them. Update raises the
 * version, and the destructor hands the object to the GL device for release.
 */
#include "platform/render/texture.h"

#include <cstring>

#include "platform/render/internal/gl_device.h"
#include "platform/render/internal/png_codec.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"

namespace zen {
namespace {
size_t BytesPerPixel(TextureFormat f) { return f == TextureFormat::R8 ? 1 : 4; }
}  // namespace

std::shared_ptr<Texture> Texture::Create(int width, int height, TextureFormat format, const void* pixels,
                                         bool linearFilter) {
  if (width <= 0 || height <= 0) {
    Log::Warningf("Texture: bad size %dx%d", width, height);
    return nullptr;
  }
  // The constructor is private, which rules out std::make_shared.
  std::shared_ptr<Texture> t(new Texture());
  t->width_ = width;
  t->height_ = height;
  t->format_ = format;
  t->linear_ = linearFilter;
  // Widening each factor to size_t first keeps large sizes from overflowing int.
  size_t bytes = size_t(width) * size_t(height) * BytesPerPixel(format);
  t->pixels_.assign(bytes, 0);
  if (pixels) std::memcpy(t->pixels_.data(), pixels, bytes);
  return t;
}

std::shared_ptr<Texture> Texture::LoadPng(const char* assetsRelativePath) {
  auto text = Resources::LoadText(assetsRelativePath ? assetsRelativePath : "");
  if (!text) {
    Log::Warningf("Texture: cannot read '%s'", assetsRelativePath ? assetsRelativePath : "");
    return nullptr;
  }
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!internal::DecodePngRgba(reinterpret_cast<const uint8_t*>(text->data()), text->size(), w, h, rgba)) {
    Log::Warningf("Texture: '%s' is not a readable PNG", assetsRelativePath);
    return nullptr;
  }
  return Create(w, h, TextureFormat::RGBA8, rgba.data());
}

Texture::~Texture() { internal::GlDevice::ReleaseTexture(*this); }

// The source must hold at least pixels_.size() bytes, since no length is passed. Null leaves both
// pixels and version unchanged.
void Texture::Update(const void* pixels) {
  if (!pixels) return;
  std::memcpy(pixels_.data(), pixels, pixels_.size());
  ++version_;
}

}  // namespace zen
