// A bundled TrueType face baked once into a coverage atlas (R8) at one large size; labels scale
// its glyphs to any font size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/texture.h"

namespace zen {

enum class FontStyle : uint8_t { Normal, Bold };

class Font {
 public:
  /// One baked glyph, in pixels of the bake size relative to the pen on the baseline (y down).
  struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
  };

  /// Loads a TTF file under the assets root and bakes Latin-1; nullptr with a log line on failure.
  static std::shared_ptr<Font> Load(const std::string& assetsPath, float bakePixelHeight = 48);
  /// The bundled game font (Quicksand), loaded on first use; nullptr if its file is missing.
  static Font* Default(FontStyle style = FontStyle::Normal);
  ~Font();

  /// The glyph of a code point, or the one of '?' for characters not baked.
  const Glyph& Find(uint32_t codepoint) const;
  /// Extra advance between two code points, bake pixels (usually negative or 0).
  float Kerning(uint32_t a, uint32_t b) const;
  float bakeSize() const { return bakeSize_; }
  /// Distance from the baseline to the top of tall glyphs, bake pixels.
  float ascent() const { return ascent_; }
  /// Distance from the baseline to the bottom of descenders (negative), bake pixels.
  float descent() const { return descent_; }
  /// Baseline to baseline distance, bake pixels.
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }
  int atlasWidth() const { return atlasW_; }
  int atlasHeight() const { return atlasH_; }
  /// Coverage of the atlas, one byte a pixel, rows top to bottom.
  const std::vector<uint8_t>& atlasPixels() const { return atlas_; }
  /// The atlas as a GPU texture (R8), created on first use.
  const std::shared_ptr<Texture>& texture();

 private:
  Font() = default;
  struct Face;
  std::unique_ptr<Face> face_;
  std::vector<Glyph> glyphs_;  // code points 32..255
  std::vector<uint8_t> atlas_;
  std::shared_ptr<Texture> texture_;
  int atlasW_ = 0, atlasH_ = 0;
  float bakeSize_ = 0, ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

}  // namespace zen
