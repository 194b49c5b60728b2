// Labels: glyphs inside their rectangle, alignment, wrapping, best fit and rich text.
#include "platform/canvas/text.h"

#include <algorithm>

#include "canvas_fixture.h"

namespace zen::test {
namespace {

// Text is laid out in a 400 x 200 label, and the placed glyphs are compared with the label's
// rectangle. The fixture creates the label, Glyphs() lays it out for its current rectangle, and
// Bounds() reduces the glyphs to one enclosing box. Tests change fields on the label and ask for
// the glyphs again, so the layout has to notice the changes without a frame being stepped. One
// test goes further and looks at the quads built for drawing.
struct Box {
  // The limits start inside out, so the first glyph replaces all four. With no glyphs the box
  // stays inverted, with xMin above xMax.
  float xMin = 1e9f, yMin = 1e9f, xMax = -1e9f, yMax = -1e9f;
};

Box Bounds(const std::vector<Text::PlacedGlyph>& glyphs) {
  Box b;
  for (auto& g : glyphs) {
    b.xMin = std::min(b.xMin, g.rect.xMin());
    b.yMin = std::min(b.yMin, g.rect.yMin());
    b.xMax = std::max(b.xMax, g.rect.xMax());
    b.yMax = std::max(b.yMax, g.rect.yMax());
  }
  return b;
}

class TextFixture : public CanvasFixture {
 protected:
  Text* label = nullptr;
  void SetUp() override {
    CanvasFixture::SetUp();
    // A fatal failure here ends SetUp(), and GoogleTest then skips the test body, so no test runs
    // with a null label.
    ASSERT_NE(Font::Default(), nullptr) << "bundled font missing under assets/fonts";
    label = Rect("Label", {0, 0}, {400, 200})->gameObject().AddComponent<Text>();
    label->fontSize = 32;
  }
  // Returns a reference to the layout's glyphs, not a copy, so finish with it before changing the
  // label and asking again.
  const std::vector<Text::PlacedGlyph>& Glyphs() { return label->Layout(label->rectTransform()->rect()); }
};

TEST_F(TextFixture, WrappedGlyphsStayInsideTheRectangle) {
  label->SetText("The quick brown fox jumps over the lazy dog again and again");
  const auto& g = Glyphs();
  ASSERT_GT(g.size(), 40u);
  Box b = Bounds(g);
  UiRect r = label->rectTransform()->rect();
  EXPECT_GE(b.xMin, r.xMin() - 1);
  EXPECT_LE(b.xMax, r.xMax() + 1);
  EXPECT_LE(b.yMax, r.yMax() + 1);
  EXPECT_GE(b.yMin, r.yMin() - 1);
  // One line at size 32 cannot be more than 48 high.
  EXPECT_GT(b.yMax - b.yMin, 1.5f * 32);  // it did wrap onto several lines
}

TEST_F(TextFixture, NineAlignmentsPlaceTheTextAtTheirSide) {
  label->SetText("Play");
  UiRect r = label->rectTransform()->rect();
  for (int a = 0; a < 9; ++a) {
    label->alignment = TextAnchor(a);
    Box b = Bounds(Glyphs());
    // The nine values run row by row from the top left: 5 gives row 1 and column 2, the middle
    // right.
    int row = a / 3, col = a % 3;
    float cx = (b.xMin + b.xMax) / 2;
    float expectX = col == 0 ? r.xMin() : col == 1 ? r.center().x : r.xMax();
    float gotX = col == 0 ? b.xMin : col == 1 ? cx : b.xMax;
    EXPECT_NEAR(gotX, expectX, 6) << "alignment " << a;
    if (row == 0) {
      EXPECT_LE(b.yMax, r.yMax());
      // The top glyph must lie within 16 units, half the font size, of the upper edge; the bottom
      // row below mirrors this.
      EXPECT_GT(b.yMax, r.yMax() - 16) << "alignment " << a;
    } else if (row == 1) {
      EXPECT_NEAR((b.yMin + b.yMax) / 2, r.center().y, 12) << "alignment " << a;
    } else {
      EXPECT_GE(b.yMin, r.yMin());
      EXPECT_LT(b.yMin, r.yMin() + 16) << "alignment " << a;
    }
  }
}

TEST_F(TextFixture, NewlinesAndWrapOffKeepOneLinePerLine) {
  label->wrap = false;
  label->SetText("one two three four five six seven eight nine ten");
  Box wide = Bounds(Glyphs());
  EXPECT_GT(wide.xMax - wide.xMin, 400);  // runs past the rectangle on one line
  // A height under 40 at font size 32 means a single line, while the explicit newline below must
  // exceed it even with wrapping off.
  EXPECT_LT(wide.yMax - wide.yMin, 40);
  label->SetText("one\ntwo");
  Box two = Bounds(Glyphs());
  EXPECT_GT(two.yMax - two.yMin, 40);
}

TEST_F(TextFixture, BestFitShrinksUntilItFits) {
  label->SetText("A long sentence that cannot fit in such a small box at this size at all");
  label->fontSize = 60;
  label->bestFit = true;
  label->bestFitMinSize = 8;
  // The layout has to run before laidOutSize() is read, since the chosen size is a result of it.
  Box b = Bounds(Glyphs());
  EXPECT_LT(label->laidOutSize(), 60);
  EXPECT_GE(label->laidOutSize(), 8);
  UiRect r = label->rectTransform()->rect();
  EXPECT_GE(b.yMin, r.yMin() - 1);
  EXPECT_LE(b.yMax, r.yMax() + 1);
}

TEST_F(TextFixture, RichTextColoursSizesAndStripsTags) {
  label->SetText("<color=#ff0000>AB</color>C<size=64>D</size><b>E</b>");
  const auto& g = Glyphs();
  ASSERT_EQ(g.size(), 5u);
  EXPECT_TRUE(g[0].ownColor);
  EXPECT_EQ(g[0].color, Color(1, 0, 0, 1));
  EXPECT_FALSE(g[2].ownColor);
  // The size ratio is 2; the limit of 1.6 allows for the letters' different shapes.
  EXPECT_GT(g[3].rect.height, 1.6f * g[2].rect.height);  // 'D' at 64 against 'C' at 32
  EXPECT_TRUE(g[4].bold);
  EXPECT_FALSE(g[3].bold);
  label->richText = false;
  EXPECT_GT(Glyphs().size(), 20u);  // the tags are drawn as text
  label->richText = true;
  label->SetText("<unknown>x");
  // The nine characters of the tag and the x make ten glyphs.
  EXPECT_EQ(Glyphs().size(), 10u);  // unknown tags stay literal
}

TEST_F(TextFixture, DrawListHasGlyphQuadsWithEffectsUnderneath) {
  label->SetText("Hi");
  label->color = Color::White();
  auto& cs = w.GetOrAddSubsystem<CanvasSystem>();
  const auto& plain = cs.BuildDrawLists().at(0).quads;
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].shape, UiShape::Glyph);
  EXPECT_NE(plain[0].texture, nullptr);
  EXPECT_EQ(plain[0].texture->format(), TextureFormat::R8);
  label->effect = TextEffect::Outline;
  label->effectColor = Color::Black();
  const auto& outlined = cs.BuildDrawLists().at(0).quads;
  // Each of the two letters now has four outline copies besides itself: 2 * 5 = 10. The outline
  // comes first and the white letter last, so the text is drawn on top.
  ASSERT_EQ(outlined.size(), 10u);
  EXPECT_EQ(outlined[0].color, Color::Black());
  EXPECT_EQ(outlined[9].color, Color::White());
}

TEST_F(TextFixture, RelayoutOnlyWhenSomethingChanges) {
  label->SetText("Score 10");
  const auto* first = Glyphs().data();
  float x = Glyphs()[0].rect.x;
  Glyphs();
  // The same address shows that asking again without a change reuses the stored glyphs.
  EXPECT_EQ(Glyphs().data(), first);
  label->alignment = TextAnchor::UpperRight;
  EXPECT_NE(Glyphs()[0].rect.x, x);
}

}  // namespace
}  // namespace zen::test
