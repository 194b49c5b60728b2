// Triangle meshes held on the CPU and uploaded to the GPU by the renderer when they change.
// Front faces wind so that Cross(b - a, c - a) points out of the surface (clockwise as seen).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/math.h"

namespace zen {

/// Axis-aligned box.
struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  /// Grows the box to hold p.
  void Encapsulate(const Vec3& p);
};

class Mesh {
 public:
  static std::shared_ptr<Mesh> Create(std::string name = "Mesh");
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<Vec3>& positions() const { return positions_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  /// Vertex colours; empty means white.
  const std::vector<Color>& colors() const { return colors_; }
  /// Texture coordinates, v = 0 at the bottom of the picture; empty means (0, 0).
  const std::vector<Vec2>& uvs() const { return uvs_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  int vertexCount() const { return int(positions_.size()); }
  int triangleCount() const { return int(indices_.size() / 3); }
  const Bounds& bounds() const { return bounds_; }

  /// Replaces all vertex data at once. Arrays other than positions may be empty or of the same
  /// length; indices must name existing vertices (otherwise the mesh is left unchanged, with a log line).
  bool SetData(std::vector<Vec3> positions, std::vector<Vec3> normals, std::vector<Color> colors,
               std::vector<Vec2> uvs, std::vector<uint32_t> indices);
  /// Smooth normals from the triangles (area-weighted average at shared vertices).
  void RecalculateNormals();
  void RecalculateBounds();

  /// Bumped on every change; the renderer re-uploads when it differs from gpuVersion.
  uint32_t version() const { return version_; }

  /// Renderer-owned GPU objects. Not for game code.
  uint32_t gpuVao = 0, gpuVbo = 0, gpuIbo = 0, gpuVersion = 0, gpuContext = 0;
  /// Process-unique serial, used to sort draws.
  uint32_t serial() const { return serial_; }

 private:
  Mesh() = default;
  std::string name_;
  std::vector<Vec3> positions_, normals_;
  std::vector<Color> colors_;
  std::vector<Vec2> uvs_;
  std::vector<uint32_t> indices_;
  Bounds bounds_;
  uint32_t version_ = 1;
  uint32_t serial_ = 0;
};

}  // namespace zen
