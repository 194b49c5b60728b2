// A label: text in the bundled font, laid out in its rectangle with one of nine alignments,
// wrapping, optional best fit, a shadow or outline, and a small rich-text subset:
// <color=#rrggbb> (or #rrggbbaa), <b>, <i> (accepted, drawn upright) and <size=n>, each with its closing tag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas/font.h"
#include "platform/canvas/graphic.h"

namespace zen {

enum class TextAnchor : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

enum class TextEffect : uint8_t { None, Shadow, Outline };

class Text : public Graphic {
 public:
  Text();

  const std::string& text() const { return text_; }
  void SetText(std::string_view s);

  /// Canvas units from one line to the next at lineSpacing 1 is about 1.25 × fontSize.
  int fontSize = 32;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Breaks lines at spaces (or inside long words) to fit the rectangle's width.
  bool wrap = true;
  /// Shrinks the size (down to bestFitMinSize) until the text fits the rectangle.
  bool bestFit = false;
  int bestFitMinSize = 10;
  /// Interpret the rich-text tags; off draws them literally.
  bool richText = true;
  float lineSpacing = 1;
  TextEffect effect = TextEffect::None;
  Color effectColor{0, 0, 0, 0.5f};
  /// Offset of the shadow, or thickness of the outline, in canvas units.
  Vec2 effectDistance{2, -2};

  /// Width of the text on one line at fontSize, canvas units.
  float preferredWidth();
  /// Size used by the last layout (differs from fontSize with best fit).
  float laidOutSize() const { return laidOutSize_; }

  /// One placed glyph of the last layout, in the label's local units.
  struct PlacedGlyph {
    UiRect rect;
    Vec4 uv;
    Color color;
    bool ownColor = false;  // set by a <color> tag
    bool bold = false;
  };
  /// Lays out for rectangle `r` if anything changed and answers the glyphs (spaces omitted).
  const std::vector<PlacedGlyph>& Layout(const UiRect& r);

  void Populate(UiDrawList& out, const UiRect& r, const UiDrawContext& ctx) override;

 private:
  struct Char {
    uint32_t cp;
    float size;
    bool bold;
    bool ownColor;
    Color color;
  };
  struct Line {
    size_t begin, end;
    float width;
  };
  struct Key {
    uint64_t version = 0;
    int fontSize = 0, bestFitMinSize = 0;
    FontStyle style{};
    TextAnchor alignment{};
    bool wrap = false, bestFit = false, richText = false;
    float lineSpacing = 0, width = -1, height = -1;
    bool operator==(const Key&) const = default;
  };
  void Parse(float baseSize);
  /// Breaks chars_ into lines_; answers the total height.
  float BreakLines(float width, float* maxLineWidth);
  float Advance(size_t i, size_t lineBegin) const;
  void Place(const UiRect& r, float totalHeight);
  Font* FontFor(bool bold) const;

  std::string text_;
  uint64_t version_ = 1;
  Key key_;
  float laidOutSize_ = 0;
  std::vector<Char> chars_;
  std::vector<Line> lines_;
  std::vector<PlacedGlyph> glyphs_;
};

}  // namespace zen
