/*
 * Computes three-dimensional simplex noise from the coordinates alone, so equal inputs give equal
 * values. GetNoise skews the point to find its lattice cell, ranks the offsets inside it to choose
 * one of six tetrahedra, hashes the four corners to gradients and sums what Corner returns for
 * each. The lookup tables are shared by all calls and stay constant once built.
 */
#include "util/noise.h"

#include <array>

namespace Util {
namespace {

struct Tables {
  int grad3[12][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                      {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1}};
  // Ken Perlin's reference permutation.
  static constexpr std::array<int, 256> p = {
      151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
      69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
      94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
      171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
      60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
      1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
      164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
      255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
      119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
      19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
      238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
      181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
      222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180,
  };
  // Holds the permutation twice, so the nested lookups need no wrapping: the largest index is 255
  // + 1 + 255 = 511.
  int perm[512];
  Tables() {
    for (int i = 0; i < 512; ++i) perm[i] = p[i & 255];
  }
};

const Tables& T() {
  static const Tables t;  // built once, before the first call
  return t;
}

// Truncation, minus one for values not above zero, as in the reference.
int fastfloor(double x) { return x > 0 ? int(x) : int(x) - 1; }

double dot(const int g[3], double x, double y, double z) { return g[0] * x + g[1] * y + g[2] * z; }

double Corner(const Tables& t, int gi, double x, double y, double z) {
  // Falls with squared distance from the corner and is then raised to the fourth power, so a
  // contribution fades smoothly to nothing: at 0.5 it is 0.1, which becomes 0.0001.
  double tc = 0.6 - x * x - y * y - z * z;
  if (tc < 0) return 0.0;
  tc *= tc;
  return tc * tc * dot(t.grad3[gi], x, y, z);
}

}  // namespace

float Noise::GetNoise(double xin, double yin, double zin) {
  const Tables& t = T();
  constexpr double F3 = 1.0 / 3.0;
  constexpr double G3 = 1.0 / 6.0;
  // Skewing turns the tetrahedral lattice into unit cubes, so truncation can find the cell. For
  // (0.9, 0.6, 0.3), s is 0.6 and the cell is (1, 1, 0).
  double s = (xin + yin + zin) * F3;
  int i = fastfloor(xin + s);
  int j = fastfloor(yin + s);
  int k = fastfloor(zin + s);
  double tt = (i + j + k) * G3;
  // Offsets from the cell's first corner, back in unskewed space. The same point gives about
  // (0.23, -0.07, 0.63).
  double x0 = xin - (i - tt);
  double y0 = yin - (j - tt);
  double z0 = zin - (k - tt);

  int i1, j1, k1, i2, j2, k2;
  // The path from the first corner to the last steps along the largest offset first, then the
  // middle one. In the example z leads and x follows, so the second corner is (0, 0, 1) and the
  // third (1, 0, 1).
  if (x0 >= y0) {
    if (y0 >= z0) {
      i1 = 1;
      j1 = 0;
      k1 = 0;
      i2 = 1;
      j2 = 1;
      k2 = 0;
    } else if (x0 >= z0) {
      i1 = 1;
      j1 = 0;
      k1 = 0;
      i2 = 1;
      j2 = 0;
      k2 = 1;
    } else {
      i1 = 0;
      j1 = 0;
      k1 = 1;
      i2 = 1;
      j2 = 0;
      k2 = 1;
    }
  } else {
    if (y0 < z0) {
      i1 = 0;
      j1 = 0;
      k1 = 1;
      i2 = 0;
      j2 = 1;
      k2 = 1;
    } else if (x0 < z0) {
      i1 = 0;
      j1 = 1;
      k1 = 0;
      i2 = 0;
      j2 = 1;
      k2 = 1;
    } else {
      i1 = 0;
      j1 = 1;
      k1 = 0;
      i2 = 1;
      j2 = 1;
      k2 = 0;
    }
  }

  // Each step along a lattice axis subtracts 1 on that axis and adds G3 on all three, which undoes
  // the skew. After three steps the last corner's offsets are x0, y0 and z0 minus 0.5.
  double x1 = x0 - i1 + G3, y1 = y0 - j1 + G3, z1 = z0 - k1 + G3;
  double x2 = x0 - i2 + 2.0 * G3, y2 = y0 - j2 + 2.0 * G3, z2 = z0 - k2 + 2.0 * G3;
  double x3 = x0 - 1.0 + 3.0 * G3, y3 = y0 - 1.0 + 3.0 * G3, z3 = z0 - 1.0 + 3.0 * G3;

  // The mask also brings negative cells into the table range, -1 becoming 255. The gradient
  // pattern therefore repeats every 256 cells along each lattice axis.
  int ii = i & 255, jj = j & 255, kk = k & 255;
  const int* perm = t.perm;
  int gi0 = perm[ii + perm[jj + perm[kk]]] % 12;
  int gi1 = perm[ii + i1 + perm[jj + j1 + perm[kk + k1]]] % 12;
  int gi2 = perm[ii + i2 + perm[jj + j2 + perm[kk + k2]]] % 12;
  int gi3 = perm[ii + 1 + perm[jj + 1 + perm[kk + 1]]] % 12;

  double n = Corner(t, gi0, x0, y0, z0) + Corner(t, gi1, x1, y1, z1) + Corner(t, gi2, x2, y2, z2) +
             Corner(t, gi3, x3, y3, z3);
  // Scales the sum and shifts it to centre on 0.5: a sum of 0 returns 0.5, which DoShake maps back
  // to no displacement.
  return float((32.0 * n + 1.0) * 0.5);
}

}  // namespace Util
