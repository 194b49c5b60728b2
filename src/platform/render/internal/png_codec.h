// PNG encoding and decoding over stb (implementations compiled privately in png_codec.cpp).
#pragma once

#include <cstdint>
#include <vector>

namespace zen::internal {

std::vector<uint8_t> EncodePng(int width, int height, int channels, const uint8_t* pixels);
/// Decodes to RGBA8, rows top to bottom; false on bad data.
bool DecodePngRgba(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba);

}  // namespace zen::internal
