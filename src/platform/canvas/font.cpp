/*
 * Loads a TrueType file, packs the glyphs of a fixed code point range into a square coverage atlas
 * and answers glyph and kerning lookups from it. Load does the parsing and baking and returns a
 * font only when every step succeeded. Metrics, glyph boxes and kerning all share the bake size's
 * pixels, so a caller can scale them by one factor. The GPU texture is made from the kept atlas
 * bytes on the first request.
 */
#include "platform/canvas/font.h"

#include <stb_truetype.h>

#include "platform/scene/log.h"
#include "platform/scene/resources.h"

namespace zen {

namespace {
constexpr uint32_t kFirst = 32, kLast = 255;
}  // namespace

struct Font::Face {
  std::string data;  // stb_truetype reads the file in place
  stbtt_fontinfo info{};
  float scale = 0;  // font units to bake pixels
};

// Defined here because unique_ptr needs the complete Face to delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& assetsPath, float bakePixelHeight) {
  auto text = Resources::LoadText(assetsPath);
  if (!text) {
    Log::Errorf("Font: cannot read '%s'", assetsPath.c_str());
    return nullptr;
  }
  std::shared_ptr<Font> f(new Font());
  f->face_ = std::make_unique<Face>();
  Face& face = *f->face_;
  // Stored in the Face before parsing: info keeps pointing into these bytes, and Kerning reads
  // them long after Load returns.
  face.data = std::move(*text);
  auto* bytes = reinterpret_cast<const unsigned char*>(face.data.data());
  if (!stbtt_InitFont(&face.info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0))) {
    Log::Errorf("Font: '%s' is not a TrueType font", assetsPath.c_str());
    return nullptr;
  }
  f->bakeSize_ = bakePixelHeight;
  face.scale = stbtt_ScaleForPixelHeight(&face.info, bakePixelHeight);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&face.info, &asc, &desc, &gap);
  f->ascent_ = float(asc) * face.scale;
  f->descent_ = float(desc) * face.scale;
  f->lineGap_ = float(gap) * face.scale;

  // Oversampled 2x horizontally for smooth scaled-down text; grow the atlas until the range fits.
  std::vector<stbtt_packedchar> packed(kLast - kFirst + 1);
  // Tries 512, 1024, 2048 and 4096, starting from a zeroed atlas each time. atlasW_ stays 0 if
  // none fits, which is the failure test below.
  for (int size = 512; size <= 4096; size *= 2) {
    f->atlas_.assign(size_t(size) * size, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, f->atlas_.data(), size, size, 0, 2, nullptr)) continue;
    stbtt_PackSetOversampling(&pc, 2, 2);
    int ok =
        stbtt_PackFontRange(&pc, bytes, 0, bakePixelHeight, int(kFirst), int(packed.size()), packed.data());
    stbtt_PackEnd(&pc);
    if (ok) {
      f->atlasW_ = f->atlasH_ = size;
      break;
    }
  }
  if (f->atlasW_ == 0) {
    Log::Errorf("Font: '%s' does not fit an atlas at %.0f px", assetsPath.c_str(), bakePixelHeight);
    return nullptr;
  }
  f->glyphs_.resize(packed.size());
  for (size_t i = 0; i < packed.size(); ++i) {
    stbtt_aligned_quad q;
    // The call advances x, so the pen restarts at 0 for each glyph to keep its box relative to its
    // own origin.
    float x = 0, y = 0;
    stbtt_GetPackedQuad(packed.data(), f->atlasW_, f->atlasH_, int(i), &x, &y, &q, 0);
    f->glyphs_[i] = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, packed[i].xadvance};
  }
  return f;
}

// The tried flags remember a failed load, so a missing file is read and logged once. Bold falls
// back to the normal face. The statics own the fonts; callers must not delete them.
Font* Font::Default(FontStyle style) {
  static std::shared_ptr<Font> normal, bold;
  static bool triedNormal = false, triedBold = false;
  if (style == FontStyle::Bold) {
    if (!triedBold) {
      triedBold = true;
      bold = Load("fonts/Quicksand-Bold.ttf");
    }
    if (bold) return bold.get();
  }
  if (!triedNormal) {
    triedNormal = true;
    normal = Load("fonts/Quicksand-Regular.ttf");
  }
  return normal.get();
}

const Font::Glyph& Font::Find(uint32_t cp) const {
  // The index is the offset from 32: 'A' (65) is entry 33, and '?' (63) is itself inside the
  // range.
  if (cp < kFirst || cp > kLast) cp = '?';
  return glyphs_[cp - kFirst];
}

float Font::Kerning(uint32_t a, uint32_t b) const {
  if (a < kFirst || a > kLast || b < kFirst || b > kLast) return 0;
  return float(stbtt_GetCodepointKernAdvance(&face_->info, int(a), int(b))) * face_->scale;
}

const std::shared_ptr<Texture>& Font::texture() {
  if (!texture_) texture_ = Texture::Create(atlasW_, atlasH_, TextureFormat::R8, atlas_.data(), true);
  return texture_;
}

}  // namespace zen
