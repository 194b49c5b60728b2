// Tiles PNG frames into one small contact sheet, row by row, each frame shrunk by a whole factor
// (box filter) and framed by a thin gap, so that before/after series fit in the docs.
//   zentrilo-contact-sheet --out sheet.png [--columns N] [--shrink K] a.png b.png ...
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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Decodes PNGs to packed RGB, averages blocks of pixels to shrink them, and copies the results
// into a grid saved as one PNG. main reads all its options first, so the final shrink value
// applies to every input wherever the flag stands. Load then fills one Picture per input, and the
// sheet is sized only after the last one, because the largest picture sets the cell. An input that
// cannot be read ends the run before anything is written.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

bool Load(const char* path, int shrink, Picture& out) {
  int w = 0, h = 0, n = 0;
  unsigned char* p = stbi_load(path, &w, &h, &n, 3);
  if (!p) {
    std::fprintf(stderr, "contact-sheet: cannot read %s\n", path);
    return false;
  }
  // Integer division drops right and bottom pixels that do not fill a block, which keeps the sums
  // below inside the source: 101 pixels at shrink 2 give 50, and column 100 is never read.
  out.width = w / shrink;
  out.height = h / shrink;
  out.rgb.assign(size_t(out.width) * size_t(out.height) * 3, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int c = 0; c < 3; ++c) {
        // At the largest shrink, 16, a sum reaches at most 16 * 16 * 255 = 65280, so int is wide
        // enough and the average fits a byte.
        int sum = 0;
        for (int dy = 0; dy < shrink; ++dy)
          for (int dx = 0; dx < shrink; ++dx)
            sum += p[(size_t(y * shrink + dy) * size_t(w) + size_t(x * shrink + dx)) * 3 + size_t(c)];
        out.rgb[(size_t(y) * size_t(out.width) + size_t(x)) * 3 + size_t(c)] =
            static_cast<unsigned char>(sum / (shrink * shrink));
      }
  stbi_image_free(p);
  return true;
}

int Number(const char* flag, const char* text, int lo, int hi) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // Trailing text such as the x in 4x leaves *end non-zero. The range is tested on the long,
  // before it is narrowed to int.
  if (!end || *end || v < lo || v > hi) {
    std::fprintf(stderr, "contact-sheet: %s must be a whole number from %d to %d\n", flag, lo, hi);
    std::exit(2);
  }
  return int(v);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  int columns = 4, shrink = 2;
  std::vector<const char*> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc)
      out = argv[++i];
    else if (a == "--columns" && i + 1 < argc)
      columns = Number("--columns", argv[++i], 1, 16);
    else if (a == "--shrink" && i + 1 < argc)
      shrink = Number("--shrink", argv[++i], 1, 16);
    else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "usage: zentrilo-contact-sheet --out FILE [--columns N] [--shrink K] PNG...\n");
      return 2;
    } else
      inputs.push_back(argv[i]);
  }
  if (out.empty() || inputs.empty()) {
    std::fprintf(stderr, "usage: zentrilo-contact-sheet --out FILE [--columns N] [--shrink K] PNG...\n");
    return 2;
  }
  std::vector<Picture> pics(inputs.size());
  int cellW = 0, cellH = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (!Load(inputs[i], shrink, pics[i])) return 1;
    cellW = std::max(cellW, pics[i].width);
    cellH = std::max(cellH, pics[i].height);
  }
  constexpr int gap = 4;
  // Three pictures with four columns asked for give three, so no column stays empty; at least one
  // input keeps the divisor below above zero.
  const int cols = std::min(columns, int(pics.size()));
  // Rounds up: 5 pictures in 4 columns give (5 + 3) / 4 = 2 rows.
  const int rows = (int(pics.size()) + cols - 1) / cols;
  // There is one gap more than there are cells, for the outer border: 4 cells of 320 make 4 * 320
  // + 5 * 4 = 1300.
  const int W = cols * cellW + (cols + 1) * gap, H = rows * cellH + (rows + 1) * gap;
  // The grey fill stays visible in the gaps and beside pictures smaller than their cell, which sit
  // at its top left.
  std::vector<unsigned char> sheet(size_t(W) * size_t(H) * 3, 40);
  for (size_t i = 0; i < pics.size(); ++i) {
    const int x0 = gap + int(i) % cols * (cellW + gap), y0 = gap + int(i) / cols * (cellH + gap);
    for (int y = 0; y < pics[i].height; ++y)
      std::copy_n(&pics[i].rgb[size_t(y) * size_t(pics[i].width) * 3], size_t(pics[i].width) * 3,
                  &sheet[(size_t(y0 + y) * size_t(W) + size_t(x0)) * 3]);
  }
  if (!stbi_write_png(out.c_str(), W, H, 3, sheet.data(), W * 3)) {
    std::fprintf(stderr, "contact-sheet: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %d frames, %dx%d\n", out.c_str(), int(pics.size()), W, H);
  return 0;
}
