/*
 * Generates primitives as local vertices and triangles and merges them into one growing set of
 * arrays. Most shapes describe a surface as a function of (u, v) that Grid samples and orients,
 * while boxes and appended meshes prepare their own vertices. All of them end in Emit, which
 * applies the transform, colour and shading mode current at that moment, so these must be set
 * before the shape is added. Build copies the arrays into a new mesh and leaves the builder ready
 * for more.
 */
#include "platform/render/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zen {
namespace {
// Normals go through the inverse transpose so that non-uniform scale keeps them perpendicular.
Mat4 NormalMatrix(const Mat4& m) {
  // With scale (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), still perpendicular to the
  // stretched tangent (2, -1, 0). Lengths change, so Emit normalises afterwards.
  Mat4 n = m.Inverse().Transposed();
  n.m[3][0] = n.m[3][1] = n.m[3][2] = 0;
  return n;
}
}  // namespace

void MeshBuilder::Emit(const std::vector<Vertex>& verts, const std::vector<uint32_t>& tris,
                       const std::vector<Color>* colors) {
  // A vertex without an entry in `colors` falls back to the builder's current colour.
  auto colorOf = [&](size_t i) { return colors && i < colors->size() ? (*colors)[i] : color_; };
  Mat4 nm = NormalMatrix(xf_);
  std::vector<Vertex> w(verts.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    w[i].p = xf_.MultiplyPoint3x4(verts[i].p);
    w[i].n = nm.MultiplyVector(verts[i].n).Normalized();
    w[i].uv = verts[i].uv;
  }
  // A mirroring transform flips the winding; keep front faces outside.
  const float det =
      Dot(Cross(xf_.MultiplyVector({1, 0, 0}), xf_.MultiplyVector({0, 1, 0})), xf_.MultiplyVector({0, 0, 1}));
  // The sign of the determinant tells mirroring: scale (-1, 1, 1) gives -1, and swapping b and c
  // then turns the face outward again.
  const bool flip = det < 0;
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
    if (flip) std::swap(b, c);
    Vec3 face = Cross(w[b].p - w[a].p, w[c].p - w[a].p);
    // Compares the squared cross product, so triangles with an area below about 5e-8 are dropped.
    // The test runs after the transform, so scale counts.
    if (face.SqrLength() < 1e-14f) continue;  // poles and collapsed corners
    if (flat_) {
      Vec3 fn = face.Normalized();
      for (uint32_t k : {a, b, c}) {
        // Flat triangles share no vertices, since each corner has to carry its own face's normal.
        indices_.push_back(uint32_t(positions_.size()));
        positions_.push_back(w[k].p);
        normals_.push_back(fn);
        colors_.push_back(colorOf(k));
        uvs_.push_back(w[k].uv);
      }
    }
  }
  if (!flat_) {
    // Must be read before the vertices are appended: with 24 already stored, local index 0 becomes
    // 24. Vertices used only by collapsed triangles are still stored, which keeps these offsets
    // valid.
    uint32_t base = uint32_t(positions_.size());
    for (size_t i = 0; i < w.size(); ++i) {
      positions_.push_back(w[i].p);
      normals_.push_back(w[i].n);
      colors_.push_back(colorOf(i));
      uvs_.push_back(w[i].uv);
    }
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
      uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
      if (flip) std::swap(b, c);
      Vec3 face = Cross(w[b].p - w[a].p, w[c].p - w[a].p);
      if (face.SqrLength() < 1e-14f) continue;
      indices_.push_back(base + a);
      indices_.push_back(base + b);
      indices_.push_back(base + c);
    }
  }
}

// Samples f(u, v, p, n) at (nu + 1) * (nv + 1) points; f must fill in both position and normal.
// Columns u = 0 and u = 1 are separate vertices even where a closed surface meets itself, so
// texture coordinates can run to 1 at the seam. Both counts must be at least 1, because they are
// divisors; the shapes clamp theirs first.
template <class F>
void MeshBuilder::Grid(int nu, int nv, F&& f) {
  std::vector<Vertex> verts;
  std::vector<uint32_t> tris;
  verts.reserve(size_t((nu + 1) * (nv + 1)));
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      Vertex v;
      v.uv = {float(i) / float(nu), float(j) / float(nv)};
      f(v.uv.x, v.uv.y, v.p, v.n);
      verts.push_back(v);
    }
  auto idx = [nu](int i, int j) { return uint32_t(j * (nu + 1) + i); };
  auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
    // Orient each triangle by the surface normals so parametrisations need no care about direction.
    Vec3 face = Cross(verts[b].p - verts[a].p, verts[c].p - verts[a].p);
    if (Dot(face, verts[a].n + verts[b].n + verts[c].n) < 0) std::swap(b, c);
    tris.insert(tris.end(), {a, b, c});
  };
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      tri(idx(i, j), idx(i + 1, j), idx(i + 1, j + 1));
      tri(idx(i, j), idx(i + 1, j + 1), idx(i, j + 1));
    }
  Emit(verts, tris);
}

// Radius 0 gives each of the six faces its own four corners, so edges stay hard even with smooth
// shading.
MeshBuilder& MeshBuilder::Box(const Vec3& size) { return RoundedBox(size, 0, 1); }

MeshBuilder& MeshBuilder::RoundedBox(const Vec3& size, float radius, int segments) {
  const Vec3 h = size * 0.5f;
  // A size of (2, 1, 4) has half sizes (1, 0.5, 2), so a radius of 0.8 is cut to 0.5 and the inner
  // box becomes flat in y.
  const float r = std::clamp(radius, 0.f, std::min({h.x, h.y, h.z}));
  segments = std::max(1, segments);
  const Vec3 inner = h - Vec3(r, r, r);
  // Coordinates along one axis: the rounded band at each end, flat in between.
  auto coords = [&](float half) {
    std::vector<float> c;
    if (r <= 0) return std::vector<float>{-half, half};
    // For half = 1, r = 0.25 and two segments the coordinates are -1, -0.875, -0.75, 0.75, 0.875,
    // 1. If r equals half, the two middle ones coincide and Emit drops the empty cells.
    for (int i = 0; i <= segments; ++i) c.push_back(-half + r * float(i) / float(segments));
    for (int i = 0; i <= segments; ++i) c.push_back(half - r + r * float(i) / float(segments));
    return c;
  };
  // Each face: the normal axis `a`, the two in-plane axes `u`, `v`, and the side sign.
  for (int a = 0; a < 3; ++a)
    for (float sign : {-1.f, 1.f}) {
      int u = (a + 1) % 3, v = (a + 2) % 3;
      std::vector<float> cu = coords(h[u]), cv = coords(h[v]);
      std::vector<Vertex> verts;
      std::vector<uint32_t> tris;
      for (size_t j = 0; j < cv.size(); ++j)
        for (size_t i = 0; i < cu.size(); ++i) {
          Vec3 p;
          p[a] = sign * h[a];
          p[u] = cu[i];
          p[v] = cv[j];
          // q is the point of the inner box nearest to p, and the vertex is placed r away from it
          // along p - q. With half sizes 1 and r = 0.25, p = (1, 1, 0) gives q = (0.75, 0.75, 0)
          // and ends near (0.927, 0.927, 0). In the flat middle only the face axis differs, so p
          // stays where it is.
          Vec3 q{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
                 std::clamp(p.z, -inner.z, inner.z)};
          Vertex vx;
          Vec3 axisN;
          axisN[a] = sign;
          vx.n = r > 0 ? (p - q).Normalized() : axisN;
          vx.p = r > 0 ? q + vx.n * r : p;
          vx.uv = {(cu[i] + h[u]) / (2 * h[u]), (cv[j] + h[v]) / (2 * h[v])};
          verts.push_back(vx);
        }
      const uint32_t w = uint32_t(cu.size());
      for (uint32_t j = 0; j + 1 < cv.size(); ++j)
        for (uint32_t i = 0; i + 1 < w; ++i) {
          uint32_t i0 = j * w + i, i1 = i0 + 1, i2 = i0 + w + 1, i3 = i0 + w;
          for (auto [x, y, z] : {std::array<uint32_t, 3>{i0, i1, i2}, std::array<uint32_t, 3>{i0, i2, i3}}) {
            Vec3 face = Cross(verts[y].p - verts[x].p, verts[z].p - verts[x].p);
            if (Dot(face, verts[x].n + verts[y].n + verts[z].n) < 0) std::swap(y, z);
            tris.insert(tris.end(), {x, y, z});
          }
        }
      // Faces share no vertices, but with a radius their common edges compute the same p and q, so
      // the normals match and no seam shows.
      Emit(verts, tris);
    }
  return *this;
}

MeshBuilder& MeshBuilder::Sphere(float radius, int segments, int rings) {
  segments = std::max(3, segments);
  // One ring would put every vertex on a pole; two add the equator between them.
  rings = std::max(2, rings);
  Grid(segments, rings, [&](float u, float v, Vec3& p, Vec3& n) {
    float theta = u * 2 * kPi, phi = v * kPi;
    n = {std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
    p = n * radius;
  });
  return *this;
}

MeshBuilder& MeshBuilder::Capsule(float radius, float height, int segments, int rings) {
  segments = std::max(3, segments);
  rings = std::max(1, rings);
  // Half the length of the straight part: height 2 and radius 0.5 give 0.5. A height under 2 *
  // radius gives 0, which leaves a sphere.
  const float half = std::max(0.f, height * 0.5f - radius);
  // Rows: bottom cap (rings), the straight part (1), top cap (rings).
  const int rows = 2 * rings + 1;
  Grid(segments, rows, [&](float u, float v, Vec3& p, Vec3& n) {
    float theta = u * 2 * kPi;
    // Rounding recovers the exact row, as v * rows may land just beside an integer. With 4 rings,
    // rows 4 and 5 both lie on the equator angle, at -half and +half, and the straight wall spans
    // the gap.
    int row = int(std::lround(v * float(rows)));
    float phi;
    float yOff;
    if (row <= rings) {
      phi = float(row) / float(rings) * kPi * 0.5f;
      yOff = -half;
    } else {
      phi = kPi * 0.5f + float(row - rings - 1) / float(rings) * kPi * 0.5f;
      yOff = half;
    }
    n = {std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
    p = n * radius + Vec3(0, yOff, 0);
  });
  return *this;
}

MeshBuilder& MeshBuilder::Cylinder(float radius, float height, int segments) {
  segments = std::max(3, segments);
  const float hh = height * 0.5f;
  Grid(segments, 1, [&](float u, float v, Vec3& p, Vec3& n) {
    float theta = u * 2 * kPi;
    n = {std::cos(theta), 0, std::sin(theta)};
    p = {n.x * radius, -hh + v * height, n.z * radius};
  });
  // Caps are separate grids so that the rim has one normal for the wall and another for the cap.
  // Here v runs from the centre to the rim.
  for (float sign : {-1.f, 1.f}) {
    Grid(segments, 1, [&](float u, float v, Vec3& p, Vec3& n) {
      float theta = u * 2 * kPi;
      n = {0, sign, 0};
      p = {std::cos(theta) * radius * v, sign * hh, std::sin(theta) * radius * v};
    });
  }
  return *this;
}

MeshBuilder& MeshBuilder::Cone(float radius, float height, int segments) {
  segments = std::max(3, segments);
  const float hh = height * 0.5f;
  // Tilts the normal to stand on the slanted side: radius 1 and height 2 give (1, 0.5),
  // perpendicular to the side's direction (-1, 2). The lower limit avoids dividing by a zero
  // height.
  const float slope = radius / std::max(height, 1e-6f);
  Grid(segments, 1, [&](float u, float v, Vec3& p, Vec3& n) {
    float theta = u * 2 * kPi;
    Vec3 dir{std::cos(theta), 0, std::sin(theta)};
    n = Vec3(dir.x, slope, dir.z).Normalized();
    p = dir * (radius * (1 - v)) + Vec3(0, -hh + v * height, 0);
  });
  Grid(segments, 1, [&](float u, float v, Vec3& p, Vec3& n) {
    float theta = u * 2 * kPi;
    n = {0, -1, 0};
    p = {std::cos(theta) * radius * v, -hh, std::sin(theta) * radius * v};
  });
  return *this;
}

MeshBuilder& MeshBuilder::Plane(float sizeX, float sizeZ, int subdivisions) {
  subdivisions = std::max(1, subdivisions);
  // x then z winds towards -y for positive sizes, so Grid swaps these triangles to match the
  // upward normal.
  Grid(subdivisions, subdivisions, [&](float u, float v, Vec3& p, Vec3& n) {
    n = {0, 1, 0};
    p = {(u - 0.5f) * sizeX, 0, (v - 0.5f) * sizeZ};
  });
  return *this;
}

MeshBuilder& MeshBuilder::Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
  majorSegments = std::max(3, majorSegments);
  minorSegments = std::max(3, minorSegments);
  // u goes around the y axis and v around the tube, starting at its outermost point, majorRadius +
  // minorRadius from the centre.
  Grid(majorSegments, minorSegments, [&](float u, float v, Vec3& p, Vec3& n) {
    float a = u * 2 * kPi, b = v * 2 * kPi;
    Vec3 ring{std::cos(a), 0, std::sin(a)};
    n = ring * std::cos(b) + Vec3(0, std::sin(b), 0);
    p = ring * majorRadius + n * minorRadius;
  });
  return *this;
}

// The mesh passes through the current transform and shading mode, so flat shading replaces its
// stored normals.
MeshBuilder& MeshBuilder::Append(const Mesh& mesh) {
  std::vector<Vertex> verts(size_t(mesh.vertexCount()));
  for (size_t i = 0; i < verts.size(); ++i) {
    verts[i].p = mesh.positions()[i];
    verts[i].n = i < mesh.normals().size() ? mesh.normals()[i] : Vec3::Up();
    verts[i].uv = i < mesh.uvs().size() ? mesh.uvs()[i] : Vec2{};
  }
  Emit(verts, mesh.indices(), mesh.colors().empty() ? nullptr : &mesh.colors());
  return *this;
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
  auto m = Mesh::Create(std::move(name));
  // The arrays are passed by value, hence copied, and later additions to the builder do not reach
  // this mesh.
  m->SetData(positions_, normals_, colors_, uvs_, indices_);
  return m;
}

// Transform, colour and shading mode survive a clear and apply to the next shape.
void MeshBuilder::Clear() {
  positions_.clear();
  normals_.clear();
  colors_.clear();
  uvs_.clear();
  indices_.clear();
}

}  // namespace zen
