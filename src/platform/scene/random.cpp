/*
 * Draws every random value from one shared 128-bit state, g_s, which InitState fills from a seed.
 * The other methods all end in NextU32, which advances that state, so results depend on the seed
 * and on the order and number of earlier draws. A static object seeds it with a fixed value at
 * startup.
 */
#include "platform/scene/random.h"

namespace zen {
namespace {
// xoshiro128** seeded through splitmix64: small, fast and identical on every platform.
uint32_t g_s[4];

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

struct Seeder {
  Seeder() { Random::InitState(0x5eed); }
} g_seeder;
}  // namespace

void Random::InitState(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  g_s[0] = uint32_t(a);
  g_s[1] = uint32_t(a >> 32);
  g_s[2] = uint32_t(b);
  g_s[3] = uint32_t(b >> 32);
  // An all-zero state would stay zero forever, as NextU32 only xors, shifts and rotates it.
  if ((g_s[0] | g_s[1] | g_s[2] | g_s[3]) == 0) g_s[0] = 1;
}

uint32_t Random::NextU32() {
  uint32_t result = Rotl(g_s[1] * 5, 7) * 9;
  uint32_t t = g_s[1] << 9;
  g_s[2] ^= g_s[0];
  g_s[3] ^= g_s[1];
  g_s[1] ^= g_s[2];
  g_s[0] ^= g_s[3];
  g_s[2] ^= t;
  g_s[3] = Rotl(g_s[3], 11);
  return result;
}

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // The span is below 2^32, so the product fits 64 bits and its high half lies in [0, span). For
  // lo 1, hi 7 and a draw of 0x80000000 it is 3, giving 4.
  uint64_t span = uint64_t(int64_t(hi) - lo);
  return int(int64_t(lo) + int64_t((uint64_t(NextU32()) * span) >> 32));
}

float Random::value() { return float(NextU32() >> 8) / float(0xFFFFFF); }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * value(); }

Vec3 Random::insideUnitSphere() {
  for (;;) {
    Vec3 v{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
    // Points in the cube's corners are redrawn, so the number of draws per call varies.
    if (v.SqrLength() <= 1.f) return v;
  }
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    Vec2 v{Range(-1.f, 1.f), Range(-1.f, 1.f)};
    if (v.SqrLength() <= 1.f) return v;
  }
}

Vec3 Random::onUnitSphere() {
  for (;;) {
    Vec3 v = insideUnitSphere();
    if (v.SqrLength() > 1e-4f) return v.Normalized();
  }
}

Quat Random::rotation() {
  Vec3 axis = onUnitSphere();
  return Quat::AngleAxis(Range(0.f, 360.f), axis);
}

}  // namespace zen
