// The one place stb's image code is compiled; static so it cannot clash with another copy.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstring>

#include "platform/render/internal/png_codec.h"

namespace zen::internal {

// Rows must be tightly packed, as the stride passed on is width * channels bytes. Refused
// arguments give an empty vector, so callers test the result for emptiness.
std::vector<uint8_t> EncodePng(int width, int height, int channels, const uint8_t* pixels) {
  std::vector<uint8_t> out;
  if (width <= 0 || height <= 0 || !pixels || channels < 1 || channels > 4) return out;
  auto sink = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    // Appending keeps the bytes in order however many pieces the writer hands over.
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  stbi_write_png_to_func(sink, &out, width, height, channels, pixels, width * channels);
  return out;
}

bool DecodePngRgba(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba) {
  int n = 0;
  // The final 4 asks for four channels whatever the file stores; n only receives the file's own
  // count.
  stbi_uc* p = stbi_load_from_memory(data, int(size), &width, &height, &n, 4);
  if (!p) return false;
  // Widening to size_t before multiplying keeps the byte count out of int range limits. The pixels
  // are copied because stb's buffer is freed next.
  rgba.assign(p, p + size_t(width) * size_t(height) * 4);
  stbi_image_free(p);
  return true;
}

}  // namespace zen::internal
