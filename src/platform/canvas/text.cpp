/*
 * Turns a label's string into coloured glyph quads. Layout runs Parse, which resolves tags into
 * one styled record per character, then BreakLines, which cuts those records into index ranges,
 * then Place, which sets glyphs on baselines; best fit repeats the first two at smaller sizes. The
 * result is cached under a key of the inputs that affect geometry, while tint and effects are
 * applied in Populate and need no new layout. The character and line buffers are shared with
 * preferredWidth, which therefore resets the key.
 */
#include "platform/canvas/text.h"

#include <algorithm>
#include <cstring>

namespace zen {

namespace {

// Decodes one UTF-8 sequence at s[i]; malformed bytes read as '?'.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  // The caller must ensure i < s.size(). At least one byte is consumed whatever it holds, so
  // Parse's loop always advances.
  auto c = uint8_t(s[i++]);
  if (c < 0x80) return c;
  int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0) return '?';
  // Keeps the payload bits of the lead byte: 5, 4 or 3 for one, two or three following bytes. C3
  // A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
  uint32_t cp = c & (0x3f >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so it is read again as the start of the next character.
    if (i >= s.size() || (uint8_t(s[i]) & 0xc0) != 0x80) return '?';
    cp = (cp << 6) | (uint8_t(s[i++]) & 0x3f);
  }
  return cp;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Six digits leave alpha at 1, eight set it; "80" reads as 128 / 255. `out` is written only on
// success.
bool ParseHexColor(std::string_view h, Color* out) {
  if (h.size() != 6 && h.size() != 8) return false;
  float v[4] = {0, 0, 0, 1};
  for (size_t k = 0; k < h.size() / 2; ++k) {
    int hi = HexDigit(h[2 * k]), lo = HexDigit(h[2 * k + 1]);
    if (hi < 0 || lo < 0) return false;
    v[k] = float(hi * 16 + lo) / 255.f;
  }
  *out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool StartsWith(std::string_view s, size_t at, const char* p) {
  size_t n = std::strlen(p);
  return s.size() - at >= n && s.compare(at, n, p) == 0;
}

}  // namespace

Text::Text() { raycastTarget = false; }

void Text::SetText(std::string_view s) {
  if (s == text_) return;
  text_.assign(s);
  // The version is part of the layout key, so this is what makes the next Layout run again.
  ++version_;
}

Font* Text::FontFor(bool bold) const { return Font::Default(bold ? FontStyle::Bold : FontStyle::Normal); }

void Text::Parse(float baseSize) {
  chars_.clear();
  constexpr int kDepth = 8;
  Color colors[kDepth];
  float sizes[kDepth];
  int colorTop = 0, sizeTop = 0, boldDepth = fontStyle == FontStyle::Bold ? 1 : 0;
  // Tag sizes are relative to fontSize, so they shrink along with best fit: at fontSize 40 and
  // baseSize 30, <size=20> yields 15.
  float scale = fontSize > 0 ? baseSize / float(fontSize) : 1;
  std::string_view s = text_;
  size_t i = 0;
  while (i < s.size()) {
    if (richText && s[i] == '<') {
      size_t close = s.find('>', i);
      if (close != std::string_view::npos) {
        std::string_view tag = s.substr(i + 1, close - i - 1);
        bool handled = true;
        if (tag == "b")
          ++boldDepth;
        else if (tag == "/b")
          boldDepth = std::max(boldDepth - 1, fontStyle == FontStyle::Bold ? 1 : 0);
        else if (tag == "i" || tag == "/i") {
        } else if (tag == "/color")
          colorTop = std::max(colorTop - 1, 0);
        else if (tag == "/size")
          sizeTop = std::max(sizeTop - 1, 0);
        else if (StartsWith(tag, 0, "color=#")) {
          Color c;
          handled = ParseHexColor(tag.substr(7), &c) && colorTop < kDepth;
          if (handled) colors[colorTop++] = c;
        } else if (StartsWith(tag, 0, "size=")) {
          float n = 0;
          bool digits = tag.size() > 5;
          for (size_t k = 5; k < tag.size(); ++k) {
            if (tag[k] < '0' || tag[k] > '9') {
              digits = false;
              break;
            }
            n = n * 10 + float(tag[k] - '0');
          }
          handled = digits && n > 0 && sizeTop < kDepth;
          if (handled) sizes[sizeTop++] = n * scale;
        } else {
          handled = false;
        }
        // An unhandled tag is drawn literally. Only its '<' is consumed below, so a valid tag
        // starting before the same '>' is still found.
        if (handled) {
          i = close + 1;
          continue;
        }
      }
    }
    uint32_t cp = DecodeUtf8(s, i);
    // Dropping it makes CR LF count as a single line break.
    if (cp == '\r') continue;
    Char c{cp, sizeTop ? sizes[sizeTop - 1] : baseSize, boldDepth > 0, colorTop > 0,
           colorTop ? colors[colorTop - 1] : Color::White()};
    chars_.push_back(c);
  }
}

// Kerning applies only between neighbours in the same font on the same line, so a character's
// advance can change when a break moves the line's start.
float Text::Advance(size_t i, size_t lineBegin) const {
  const Char& c = chars_[i];
  Font* f = FontFor(c.bold);
  float k = c.size / f->bakeSize();
  float adv = f->Find(c.cp).advance * k;
  if (i > lineBegin && chars_[i - 1].bold == c.bold) adv += f->Kerning(chars_[i - 1].cp, c.cp) * k;
  return adv;
}

float Text::BreakLines(float width, float* maxLineWidth) {
  lines_.clear();
  size_t begin = 0;
  float x = 0, widthAtSpace = 0;
  long lastSpace = -1;
  for (size_t i = 0; i < chars_.size(); ++i) {
    uint32_t cp = chars_[i].cp;
    // The newline belongs to no line, so two in a row produce an empty line between them.
    if (cp == '\n') {
      lines_.push_back({begin, i, x});
      begin = i + 1;
      x = 0;
      lastSpace = -1;
      continue;
    }
    float adv = Advance(i, begin);
    // i > begin puts at least one character on each wrapped line, however narrow the width. Spaces
    // may hang over the edge.
    if (wrap && i > begin && x + adv > width + 1e-3f && cp != ' ') {
      // Breaks at the last space and drops it. For "aa bb" at 10 per character and width 45, the
      // second b would reach 50, so the first line is "aa" with width 20 and the next restarts at
      // the first b with x = 10.
      if (lastSpace >= long(begin)) {
        lines_.push_back({begin, size_t(lastSpace), widthAtSpace});
        begin = size_t(lastSpace) + 1;
        x = 0;
        for (size_t k = begin; k < i; ++k) x += Advance(k, begin);
      } else {
        lines_.push_back({begin, i, x});
        begin = i;
        x = 0;
      }
      lastSpace = -1;
      adv = Advance(i, begin);
    }
    if (cp == ' ') {
      lastSpace = long(i);
      widthAtSpace = x;
    }
    x += adv;
  }
  // Added even when empty, so an empty text still has the height of one line.
  lines_.push_back({begin, chars_.size(), x});

  float total = 0, widest = 0;
  Font* f = FontFor(false);
  for (const Line& l : lines_) {
    float size = 0;
    for (size_t k = l.begin; k < l.end; ++k) size = std::max(size, chars_[k].size);
    // A line without characters takes the base size, so laidOutSize_ must be set before this is
    // called.
    if (size == 0) size = laidOutSize_;
    total += size / f->bakeSize() * f->lineHeight() * lineSpacing;
    widest = std::max(widest, l.width);
  }
  if (maxLineWidth) *maxLineWidth = widest;
  return total;
}

void Text::Place(const UiRect& r, float totalHeight) {
  glyphs_.clear();
  int a = int(alignment);
  // Relies on TextAnchor listing three columns per row: MiddleRight is 5, hence row 1, column 2.
  int row = a / 3, col = a % 3;
  float top = row == 0   ? r.yMax()
              : row == 1 ? r.yMax() - (r.height - totalHeight) * 0.5f
                         : r.yMin() + totalHeight;
  Font* regular = FontFor(false);
  for (const Line& l : lines_) {
    float size = 0;
    for (size_t k = l.begin; k < l.end; ++k) size = std::max(size, chars_[k].size);
    if (size == 0) size = laidOutSize_;
    float lineScale = size / regular->bakeSize();
    float baseline = top - regular->ascent() * lineScale;
    float x = col == 0 ? r.xMin() : col == 1 ? r.xMin() + (r.width - l.width) * 0.5f : r.xMax() - l.width;
    for (size_t i = l.begin; i < l.end; ++i) {
      const Char& c = chars_[i];
      Font* f = FontFor(c.bold);
      float k = c.size / f->bakeSize();
      // Must match the kerning in Advance, or the measured widths used for alignment would not fit
      // the glyphs.
      if (i > l.begin && chars_[i - 1].bold == c.bold) x += f->Kerning(chars_[i - 1].cp, c.cp) * k;
      const Font::Glyph& g = f->Find(c.cp);
      if (g.x1 > g.x0 && g.y1 > g.y0) {
        PlacedGlyph& p = glyphs_.emplace_back();
        // Font y runs downwards from the baseline and canvas y upwards, so y1 gives the lower
        // edge.
        p.rect = {x + g.x0 * k, baseline - g.y1 * k, (g.x1 - g.x0) * k, (g.y1 - g.y0) * k};
        p.uv = {g.u0, g.v0, g.u1, g.v1};
        p.color = c.color;
        p.ownColor = c.ownColor;
        p.bold = c.bold;
      }
      x += g.advance * k;
    }
    top -= lineScale * regular->lineHeight() * lineSpacing;
  }
}

const std::vector<Text::PlacedGlyph>& Text::Layout(const UiRect& r) {
  Key k{version_, fontSize, bestFitMinSize, fontStyle, alignment, wrap,
        bestFit,  richText, lineSpacing,    r.width,   r.height};
  if (k == key_) return glyphs_;
  key_ = k;
  glyphs_.clear();
  // Measuring dereferences both fonts unchecked, so neither may be null beyond this point.
  if (!FontFor(false) || !FontFor(true)) return glyphs_;
  float size = float(std::max(fontSize, 1));
  float minSize = bestFit ? float(std::clamp(bestFitMinSize, 1, std::max(fontSize, 1))) : size;
  float total = 0;
  // Each round lowers the size by one until the text fits; the minimum is accepted even if it does
  // not. Wrapped text is judged by height alone, and without best fit one round is made.
  for (;;) {
    laidOutSize_ = size;
    Parse(size);
    float widest = 0;
    total = BreakLines(r.width, &widest);
    bool fits = total <= r.height + 1e-3f && (wrap || widest <= r.width + 1e-3f);
    if (!bestFit || fits || size <= minSize) break;
    size = std::max(size - 1, minSize);
  }
  Place(r, total);
  return glyphs_;
}

float Text::preferredWidth() {
  if (!FontFor(false) || !FontFor(true)) return 0;
  float saved = laidOutSize_;
  bool savedWrap = wrap;
  laidOutSize_ = float(fontSize);
  Parse(float(fontSize));
  wrap = false;
  float widest = 0;
  BreakLines(0, &widest);
  wrap = savedWrap;
  laidOutSize_ = saved;
  // A default key has version 0, while version_ starts at 1, so the next Layout cannot match it.
  key_ = {};  // chars_ and lines_ now belong to this measurement
  return widest;
}

void Text::Populate(UiDrawList& out, const UiRect& r, const UiDrawContext& ctx) {
  const auto& glyphs = Layout(r);
  if (glyphs.empty()) return;
  Color base = DrawColor(ctx);
  if (base.a <= 0) return;
  const std::shared_ptr<Texture>& regular = FontFor(false)->texture();
  const std::shared_ptr<Texture>& bold = FontFor(true)->texture();
  auto emit = [&](Vec2 offset, const Color* fixed) {
    for (const PlacedGlyph& g : glyphs) {
      // Effect copies use one colour and ignore tags. A tag's own colour is still tinted and takes
      // the label's alpha: 0.5 under a base of 0.8 gives 0.4.
      Color c = fixed ? *fixed
                      : (g.ownColor ? Color{g.color.r * tint.r, g.color.g * tint.g, g.color.b * tint.b,
                                            g.color.a * base.a}
                                    : base);
      UiRect rr{g.rect.x + offset.x, g.rect.y + offset.y, g.rect.width, g.rect.height};
      UiQuad& q = AddQuad(out, ctx, rr, g.uv, c);
      q.texture = g.bold ? bold : regular;
      q.shape = UiShape::Glyph;
    }
  };
  if (effect != TextEffect::None) {
    Color ec{effectColor.r, effectColor.g, effectColor.b, effectColor.a * base.a};
    Vec2 d = effectDistance;
    if (effect == TextEffect::Shadow) {
      emit(d, &ec);
    } else {
      // The outline is four copies shifted to the diagonals, so the signs of the distance do not
      // matter and each glyph costs five quads with the text itself.
      emit({d.x, d.y}, &ec);
      emit({-d.x, d.y}, &ec);
      emit({d.x, -d.y}, &ec);
      emit({-d.x, -d.y}, &ec);
    }
  }
  emit({0, 0}, nullptr);
}

}  // namespace zen
