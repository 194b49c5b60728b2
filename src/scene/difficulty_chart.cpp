/*
 * Draws the chart in software into a plain RGB byte buffer, which is handed to the caller at the
 * end. A small canvas supplies rectangles, lines and text sampled from the font atlas, and all of
 * them write through one bounds-checked, blending pixel method. The chart is painted back to
 * front: grid, bars and level numbers, troop markers, then axes and key, so moving a step changes
 * what covers what.
 */
#include "scene/difficulty_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/canvas/font.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// Three bytes a pixel, row after row without padding: at width 100, pixel (2, 1) starts at byte (1
// * 100 + 2) * 3 = 306.
class Canvas {
 public:
  Canvas(int w, int h, Rgb bg) : w_(w), h_(h), px_(size_t(w) * size_t(h) * 3) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Put(x, y, bg, 1);
  }
  // Moves the stored colour towards `c` by the share `a`: 200 towards 100 at 0.25 gives 175.
  // Pixels off the canvas are dropped, so callers need not clip.
  void Put(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
    uint8_t* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 3];
    a = std::min(a, 1.f);
    p[0] = uint8_t(float(p[0]) + (float(c.r) - float(p[0])) * a);
    p[1] = uint8_t(float(p[1]) + (float(c.g) - float(p[1])) * a);
    p[2] = uint8_t(float(p[2]) + (float(c.b) - float(p[2])) * a);
  }
  // Both corners are included and may come in either order: x from 10 to 12 fills three columns.
  void Rect(int x0, int y0, int x1, int y1, Rgb c, float a = 1) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
      for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Put(x, y, c, a);
  }
  // A line `width` pixels thick, dashed when `dash` > 0.
  void Line(float x0, float y0, float x1, float y1, Rgb c, float width = 1, int dash = 0) {
    const float len = std::hypot(x1 - x0, y1 - y0);
    // Two samples per pixel of length leave no gaps; the minimum of 1 keeps the division below
    // valid for a line of no length.
    const int steps = std::max(1, int(len * 2));
    for (int i = 0; i <= steps; ++i) {
      // Counts in half-pixel samples: with `dash` 4, samples 0 to 7 are drawn and 8 to 15 skipped,
      // about four pixels each.
      if (dash > 0 && (i / (2 * dash)) % 2 == 1) continue;
      const float t = float(i) / float(steps), x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
      for (int dy = -int(width / 2); dy <= int(width / 2); ++dy)
        for (int dx = -int(width / 2); dx <= int(width / 2); ++dx) Put(int(x) + dx, int(y) + dy, c, 1);
    }
  }
  // Text with its left end at x and its baseline at y, `size` pixels tall; `vertical` turns it to
  // read upwards. Answers the text's advance.
  float Text(const std::string& s, float x, float y, float size, Rgb c, bool vertical = false) {
    const zen::Font* font = zen::Font::Default(zen::FontStyle::Bold);
    if (!font) return 0;
    const float k = size / font->bakeSize();
    const std::vector<uint8_t>& atlas = font->atlasPixels();
    const int aw = font->atlasWidth(), ah = font->atlasHeight();
    float pen = 0;
    for (unsigned char ch : s) {
      const zen::Font::Glyph& g = font->Find(ch);
      const int gw = int(std::ceil((g.x1 - g.x0) * k)), gh = int(std::ceil((g.y1 - g.y0) * k));
      for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i) {
          // Takes the atlas texel under the centre of the target pixel, hence the added half.
          const float u = g.u0 + (g.u1 - g.u0) * (float(i) + 0.5f) / float(std::max(gw, 1));
          const float v = g.v0 + (g.v1 - g.v0) * (float(j) + 0.5f) / float(std::max(gh, 1));
          const int ax = std::clamp(int(u * float(aw)), 0, aw - 1),
                    ay = std::clamp(int(v * float(ah)), 0, ah - 1);
          const float a = float(atlas[size_t(ay) * size_t(aw) + size_t(ax)]) / 255.f;
          const float lx = pen + g.x0 * k + float(i), ly = g.y0 * k + float(j);
          // A quarter turn: the pen's advance goes up the picture and the glyph's height goes
          // sideways, so letters stand to the left of `x`.
          if (vertical)
            Put(int(x + ly), int(y - lx), c, a);
          else
            Put(int(x + lx), int(y + ly), c, a);
        }
      pen += g.advance * k;
    }
    return pen;
  }
  // Adds up the same advances as Text without drawing, so a caller can test the fit first.
  float Measure(const std::string& s, float size) const {
    const zen::Font* font = zen::Font::Default(zen::FontStyle::Bold);
    if (!font) return 0;
    float pen = 0;
    for (unsigned char ch : s) pen += font->Find(ch).advance * size / font->bakeSize();
    return pen;
  }
  // Empties the buffer but not the stored size, so nothing may be drawn afterwards.
  std::vector<uint8_t> Take() { return std::move(px_); }

 private:
  int w_, h_;
  std::vector<uint8_t> px_;
};

constexpr Rgb kBackground{250, 248, 242}, kInk{40, 44, 52}, kGrid{214, 210, 200}, kBar{61, 139, 255},
    kUnsolved{226, 60, 52}, kIntroduce{255, 159, 28};

}  // namespace

std::vector<uint8_t> DrawDifficultyChart(const std::vector<DifficultyPoint>& points, int width, int height) {
  Canvas c(width, height, kBackground);
  const float left = 90, right = float(width) - 30, top = 70, bottom = float(height) - 70;
  c.Text("Level difficulty: share of sampled drawings that win", left, 42, 26, kInk);
  // Horizontal grid with the shares.
  for (int i = 0; i <= 4; ++i) {
    const float y = bottom - (bottom - top) * float(i) / 4;
    c.Line(left, y, right, y, kGrid);
    char label[16];
    std::snprintf(label, sizeof label, "%d%%", i * 25);
    c.Text(label, left - 62, y + 7, 18, kInk);
  }
  // At least one slot, so an empty list does not divide by zero.
  const int n = std::max<int>(1, int(points.size()));
  const float slot = (right - left) / float(n);
  // With top 70 and bottom 530, a share of 0.25 gives 530 - 460 * 0.25 = 415; an unmeasured level
  // gives the bottom line.
  auto barTop = [&](const DifficultyPoint& p) {
    return p.winShare >= 0 ? bottom - (bottom - top) * float(std::clamp(p.winShare, 0.0, 1.0)) : bottom;
  };
  for (size_t i = 0; i < points.size(); ++i) {
    const DifficultyPoint& p = points[i];
    // Leaves 18 % of the slot free on each side: a 50-pixel slot holds a 32-pixel bar.
    const float x0 = left + slot * float(i) + slot * 0.18f, x1 = left + slot * float(i + 1) - slot * 0.18f;
    const float cx = (x0 + x1) * 0.5f;
    if (p.winShare >= 0) {
      const Rgb colour = p.solved ? kBar : kUnsolved;
      c.Rect(int(x0), int(barTop(p)), int(x1), int(bottom), colour);
      c.Rect(int(x0), int(bottom) - 2, int(x1), int(bottom), colour);  // a 0 % level still shows
    }
    if (!p.solved) c.Text("x", cx - 5, bottom - 8, 20, kUnsolved);
    const std::string label = std::to_string(p.level);
    // Beyond 24 points only even level numbers are written, so that labels do not run together.
    if (points.size() <= 24 || p.level % 2 == 0)
      c.Text(label, cx - 4.5f * float(label.size()), bottom + 24, 16, kInk);
  }
  // The levels that bring a troop type: a dashed marker and the type's name up its side, above the
  // bar where there is room.
  for (size_t i = 0; i < points.size(); ++i) {
    // A second pass, because a later bar would otherwise cover a name reaching into its slot.
    const DifficultyPoint& p = points[i];
    if (p.introduces.empty()) continue;
    const float x = left + slot * float(i) + 1;
    c.Line(x, top, x, bottom, kIntroduce, 2, 4);
    std::string names;
    for (const std::string& n : p.introduces) names += (names.empty() ? "+" : ", +") + n;
    const float length = c.Measure(names, 15);
    const float above = barTop(p) - 6;
    // The name runs upwards from `y`. With top 70 and `above` 194, a length of 100 ends at 94 and
    // fits; 130 would end at 64, so it starts at the foot instead.
    const float y = above - length >= top ? above : bottom - 8;
    c.Text(names, x + 17, y, 15, kIntroduce, true);
  }
  c.Line(left, bottom, right, bottom, kInk, 2);
  c.Line(left, top, left, bottom, kInk, 2);
  c.Text(
      "level (from 0)     blue: solved by the level bot     red x: no winning drawing found     orange: the "
      "level that brings a new troop type",
      left, bottom + 52, 15, kInk);
  return c.Take();
}
