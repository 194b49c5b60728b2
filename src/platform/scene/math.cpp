/*
 * Turns directions into rotations, rotations into matrices and matrices into transformed points,
 * with angle and easing helpers beside them. Quaternions and matrices act on column vectors, so in
 * a product the right-hand factor applies first. No state is kept between calls, so they need no
 * set order. Degenerate input such as a zero forward or a singular matrix gives the identity
 * instead of dividing by zero.
 */
#include "platform/scene/math.h"

namespace zen {

Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = forward.Normalized();
  if (f.SqrLength() < 1e-12f) return Identity();
  Vec3 r = Cross(up, f);
  // Also reached when up is zero, since the cross product vanishes then too.
  if (r.SqrLength() < 1e-12f) {
    // forward parallel to up: pick any perpendicular right axis
    r = Cross(std::fabs(f.y) < 0.99f ? Vec3::Up() : Vec3::Right(), f);
  }
  // Up need not be unit length or perpendicular to f, so r is normalised here; u is then unit
  // length without further work.
  r = r.Normalized();
  Vec3 u = Cross(f, r);
  // Columns of the rotation matrix are r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // The trace plus 1 equals 4w², so s is 4w. When the trace is not positive, the branches below
  // solve for the largest of x, y and z first, which keeps the divisor away from zero. Looking
  // along -z gives the diagonal -1, 1, -1: the y branch gets s = 4 and q = (0, 1, 0, 0), a half
  // turn.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.f) * 2.f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::FromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  float d = Dot(a, b);
  if (d > 0.999999f) return Identity();
  // For opposite directions both the cross product and 1 + d vanish, so a half turn about some
  // axis perpendicular to a is used; Up replaces Right when a lies along x.
  if (d < -0.999999f) {
    Vec3 axis = Cross(Vec3::Right(), a);
    if (axis.SqrLength() < 1e-6f) axis = Cross(Vec3::Up(), a);
    return AngleAxis(180.f, axis);
  }
  Vec3 c = Cross(a, b);
  // The cross product has length sin and w is 1 + cos, which normalises to the half-angle form
  // without trigonometry. Right to Up gives (0, 0, 1, 1), a quarter turn about z.
  return Quat{c.x, c.y, c.z, 1.f + d}.Normalized();
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.f);
  if (a < 0) a += 360.f;
  // A tiny negative angle such as -1e-6 rounds to exactly 360 after the addition; this keeps the
  // result below 360.
  if (a >= 360.f) a -= 360.f;
  return a;
}

Vec3 Quat::EulerAngles() const {
  // q = qy * qx * qz; the rotation matrix element m12 = -sin(x).
  Quat q = Normalized();
  float sinX = 2.f * (q.w * q.x - q.y * q.z);
  float xr, yr, zr;
  // Within about 0.26 degrees of straight up or down, yaw and roll turn about the same axis and
  // can't be told apart, so yaw takes the whole turn and roll is 0.
  if (std::fabs(sinX) >= 0.99999f) {
    xr = std::copysign(kPi / 2.f, sinX);
    yr = 2.f * std::atan2(q.y, q.w);
    zr = 0.f;
  } else {
    xr = std::asin(sinX);
    yr = std::atan2(2.f * (q.w * q.y + q.x * q.z), 1.f - 2.f * (q.x * q.x + q.y * q.y));
    zr = std::atan2(2.f * (q.w * q.z + q.x * q.y), 1.f - 2.f * (q.x * q.x + q.z * q.z));
  }
  return {Wrap360(xr * kRad2Deg), Wrap360(yr * kRad2Deg), Wrap360(zr * kRad2Deg)};
}

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the absolute value; the cap keeps rounding from pushing
  // acos outside its domain.
  float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.f);
  return d > 0.999999f ? 0.f : 2.f * std::acos(d) * kRad2Deg;
}

Quat Slerp(const Quat& a, const Quat& b0, float t) {
  t = Clamp01(t);
  Quat b = b0;
  float d = Dot(a, b);
  // Negating b keeps its rotation but makes the blend take the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations make sin(th) too small to divide by, so they blend linearly.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .Normalized();
}

// Turns by at most maxDegrees: 90 degrees apart with a limit of 30 gives t = 1/3. Angle reports 0
// below roughly 0.16 degrees, so such a small gap closes at once.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float ang = Angle(from, to);
  if (ang < 1e-4f) return to;
  return Slerp(from, to, std::min(1.f, maxDegrees / ang));
}

Mat4 Mat4::Translate(const Vec3& t) {
  Mat4 r;
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

Mat4 Mat4::Scale(const Vec3& s) {
  Mat4 r;
  r.m[0][0] = s.x;
  r.m[1][1] = s.y;
  r.m[2][2] = s.z;
  return r;
}

// Expects a unit quaternion, as nothing here divides by its length. Each m[column] is the image of
// one axis: a yaw of 90 degrees makes column 2 equal (1, 0, 0), so +z turns to +x.
Mat4 Mat4::Rotate(const Quat& q) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0][0] = 1 - 2 * (yy + zz);
  r.m[0][1] = 2 * (xy + wz);
  r.m[0][2] = 2 * (xz - wy);
  r.m[1][0] = 2 * (xy - wz);
  r.m[1][1] = 1 - 2 * (xx + zz);
  r.m[1][2] = 2 * (yz + wx);
  r.m[2][0] = 2 * (xz + wy);
  r.m[2][1] = 2 * (yz - wx);
  r.m[2][2] = 1 - 2 * (xx + yy);
  return r;
}

Mat4 Mat4::TRS(const Vec3& t, const Quat& q, const Vec3& s) {
  Mat4 r = Rotate(q);
  // Scaling the columns equals Rotate * Scale without a full matrix product, so scale acts along
  // the object's own axes.
  for (int i = 0; i < 3; ++i) {
    r.m[0][i] *= s.x;
    r.m[1][i] *= s.y;
    r.m[2][i] *= s.z;
  }
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float n, float f) {
  Mat4 r;
  float t = 1.f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  r.m[0][0] = t / aspect;
  r.m[1][1] = t;
  // View space looks along +z: clip w = +z.
  r.m[2][2] = (f + n) / (f - n);
  r.m[2][3] = 1.f;
  r.m[3][2] = -2.f * f * n / (f - n);
  // Clears the identity's 1, which would otherwise make clip w equal z + 1.
  r.m[3][3] = 0.f;
  return r;
}

// Maps each range linearly to -1..1 and leaves w at 1. With l = 0 and rt = 10, x = 10 becomes 2 -
// 1 = 1.
Mat4 Mat4::Orthographic(float l, float rt, float b, float t, float n, float f) {
  Mat4 r;
  r.m[0][0] = 2.f / (rt - l);
  r.m[1][1] = 2.f / (t - b);
  r.m[2][2] = 2.f / (f - n);
  r.m[3][0] = -(rt + l) / (rt - l);
  r.m[3][1] = -(t + b) / (t - b);
  r.m[3][2] = -(f + n) / (f - n);
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr)
      r.m[c][rr] = m[0][rr] * o.m[c][0] + m[1][rr] * o.m[c][1] + m[2][rr] * o.m[c][2] + m[3][rr] * o.m[c][3];
  return r;
}

Vec4 Mat4::operator*(const Vec4& v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
          m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
          m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
}

Vec3 Mat4::MultiplyPoint(const Vec3& p) const {
  Vec4 r = *this * Vec4(p, 1.f);
  // Replaces a w near zero to avoid dividing by it. A negative w is still divided through, so a
  // point behind a perspective camera comes out mirrored.
  float w = std::fabs(r.w) > 1e-12f ? r.w : 1e-12f;
  return {r.x / w, r.y / w, r.z / w};
}

// Skips the bottom row and the divide, so it suits affine matrices such as those from TRS, not
// projections.
Vec3 Mat4::MultiplyPoint3x4(const Vec3& p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Leaves out the translation, as for directions, but still applies scale, so a unit vector may not
// stay unit length.
Vec3 Mat4::MultiplyVector(const Vec3& v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Mat4 Mat4::Transposed() const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) r.m[c][rr] = m[rr][c];
  return r;
}

// Builds the adjugate from cofactors and divides it by the determinant. The flat indexing works
// for either storage order, because the inverse of a transpose is the transpose of the inverse.
Mat4 Mat4::Inverse() const {
  const float* a = data();
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // Returns the identity for a singular matrix, with no other sign to the caller. Very small
  // scales count too: a uniform scale of 1e-7 has determinant 1e-21.
  if (std::fabs(det) < 1e-20f) return r;
  float id = 1.f / det;
  float* o = &r.m[0][0];
  for (int i = 0; i < 16; ++i) o[i] = inv[i] * id;
  return r;
}

float DeltaAngle(float a, float b) {
  // fmod keeps the sign and leaves a value within ±360, so one correction is enough. From 350 to
  // 10 it gives -340, then 20.
  float d = std::fmod(b - a, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d < -180.f) d += 360.f;
  return d;
}

// The result is not wrapped: from 350 to 10 at t = 0.5 it is 360.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself stops overshoot and lets callers compare for arrival exactly.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // The slope is zero at both ends, so motion starts and stops gently: t = 0.25 becomes 0.15625.
  t = t * t * (3.f - 2.f * t);
  return from + (to - from) * t;
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  float denom = Dot(normal, ray.direction);
  if (std::fabs(denom) < 1e-8f) {
    enter = 0;
    return false;
  }
  // Solves n.(origin + direction * enter) + distance = 0. From height 5 looking straight down at
  // the default plane, enter is 5. A plane behind the origin leaves a negative enter and answers
  // false.
  enter = -(Dot(normal, ray.origin) + distance) / denom;
  return enter > 0;
}

}  // namespace zen
