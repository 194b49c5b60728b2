// Small vector, quaternion, matrix and colour types shared by the engine and the game.
// Coordinates: x right, y up, z forward, left-handed (a positive yaw turns +z towards +x).
// Euler angles are in degrees and applied z, then x, then y (roll, pitch, yaw).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zen {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float SqrLength() const { return x * x + y * y; }
  Vec2 Normalized() const {
    float l = Length();
    return l > 1e-6f ? *this / l : Vec2{};
  }
};
inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
inline constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(const Vec3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  Vec3& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrLength() const { return x * x + y * y + z * z; }
  Vec3 Normalized() const {
    float l = Length();
    return l > 1e-6f ? *this / l : Vec3{};
  }

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Down() { return {0, -1, 0}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Left() { return {-1, 0, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Back() { return {0, 0, -1}; }
};
inline constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }
inline constexpr float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline constexpr Vec3 Scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(const Vec3& a, const Vec3& b) { return (a - b).Length(); }
inline constexpr Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxDelta) {
  Vec3 d = to - from;
  float l = d.Length();
  return (l <= maxDelta || l < 1e-9f) ? to : from + d / l * maxDelta;
}
/// Unsigned angle between two vectors, in degrees.
inline float Angle(const Vec3& a, const Vec3& b) {
  float d = std::sqrt(a.SqrLength() * b.SqrLength());
  if (d < 1e-12f) return 0.f;
  return std::acos(std::clamp(Dot(a, b) / d, -1.f, 1.f)) * kRad2Deg;
}

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vec4(const Vec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
  constexpr Vec3 xyz() const { return {x, y, z}; }
  constexpr bool operator==(const Vec4&) const = default;
};

/// Rotation quaternion (x, y, z, w); identity is (0, 0, 0, 1).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat Identity() { return {}; }

  constexpr Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  /// Rotates a vector.
  constexpr Vec3 operator*(const Vec3& v) const {
    Vec3 u{x, y, z};
    Vec3 t = Cross(u, v) * 2.f;
    return v + t * w + Cross(u, t);
  }
  constexpr bool operator==(const Quat&) const = default;

  /// Rotation of `angleDeg` degrees about `axis`.
  static Quat AngleAxis(float angleDeg, const Vec3& axis) {
    Vec3 n = axis.Normalized();
    float h = angleDeg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }
  /// Rotation from Euler angles in degrees: z first, then x, then y.
  static Quat Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
  }
  static Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }
  /// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
  static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3::Up());
  /// Shortest rotation taking direction `from` to direction `to`.
  static Quat FromToRotation(const Vec3& from, const Vec3& to);

  /// Euler angles in degrees, each in [0, 360), such that Euler(result) == *this.
  Vec3 EulerAngles() const;
  constexpr Quat Conjugate() const { return {-x, -y, -z, w}; }
  Quat Inverse() const {
    float n = x * x + y * y + z * z + w * w;
    return n > 0 ? Quat{-x / n, -y / n, -z / n, w / n} : Quat{};
  }
  Quat Normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    return n > 1e-9f ? Quat{x / n, y / n, z / n, w / n} : Quat{};
  }
};
inline constexpr float Dot(const Quat& a, const Quat& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
/// Angle between two rotations, in degrees.
float Angle(const Quat& a, const Quat& b);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

/// Column-major 4x4 matrix: m[column][row], as GL expects.
struct Mat4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static Mat4 Identity() { return {}; }
  static Mat4 Translate(const Vec3& t);
  static Mat4 Scale(const Vec3& s);
  static Mat4 Rotate(const Quat& q);
  /// Translation * rotation * scale.
  static Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);
  /// GL-style projection of a left-handed view space (camera looks along +z) to clip space, depth -1..1.
  static Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
  static Mat4 Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);

  Mat4 operator*(const Mat4& o) const;
  Vec4 operator*(const Vec4& v) const;
  Vec3 MultiplyPoint(const Vec3& p) const;  // with perspective divide
  Vec3 MultiplyPoint3x4(const Vec3& p) const;
  Vec3 MultiplyVector(const Vec3& v) const;
  Mat4 Inverse() const;
  Mat4 Transposed() const;
  Vec3 GetPosition() const { return {m[3][0], m[3][1], m[3][2]}; }
  const float* data() const { return &m[0][0]; }
};

/// Linear RGBA colour, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr bool operator==(const Color&) const = default;
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  /// From 0xRRGGBB.
  static constexpr Color Hex(uint32_t rgb, float alpha = 1.f) {
    return {((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, alpha};
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
};
inline constexpr Color Lerp(const Color& a, const Color& b, float t) { return a + (b - a) * t; }

inline constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline constexpr float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
/// Interpolates angles in degrees the shortest way round.
float LerpAngle(float a, float b, float t);
/// Signed shortest difference b - a in degrees, in [-180, 180].
float DeltaAngle(float a, float b);
float MoveTowards(float current, float target, float maxDelta);
float SmoothStep(float from, float to, float t);
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

/// Ray with a normalised direction.
struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float d) const { return origin + direction * d; }
};

/// Infinite plane n.p + d = 0.
struct Plane {
  Vec3 normal{0, 1, 0};
  float distance = 0;
  Plane() = default;
  Plane(const Vec3& n, const Vec3& point) : normal(n.Normalized()), distance(-Dot(normal, point)) {}
  /// Distance along the ray to the plane, false when parallel or behind.
  bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace zen
