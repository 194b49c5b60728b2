// Builds low-poly meshes in code: primitives (box, rounded box, sphere, capsule, cylinder, cone,
// plane, torus) placed by a transform and merged into one mesh, shaded flat or smooth.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/mesh.h"
#include "platform/scene/math.h"

namespace zen {

class MeshBuilder {
 public:
  /// Flat shading gives every triangle its own face normal (the faceted low-poly look); smooth
  /// shares normals across a primitive. Applies to the primitives added after the call.
  MeshBuilder& SetFlat(bool flat) {
    flat_ = flat;
    return *this;
  }
  /// Colour written into the vertices of the primitives added after the call.
  MeshBuilder& SetColor(const Color& c) {
    color_ = c;
    return *this;
  }
  /// Placement of the primitives added after the call (identity by default).
  MeshBuilder& SetTransform(const Mat4& m) {
    xf_ = m;
    return *this;
  }
  MeshBuilder& SetTransform(const Vec3& position, const Quat& rotation = {},
                            const Vec3& scale = Vec3::One()) {
    return SetTransform(Mat4::TRS(position, rotation, scale));
  }

  /// Box of `size` centred on the origin.
  MeshBuilder& Box(const Vec3& size);
  /// Box whose edges are rounded with `radius` (clamped to half the smallest side), `segments` per corner.
  MeshBuilder& RoundedBox(const Vec3& size, float radius, int segments = 3);
  /// Sphere with `segments` around and `rings` from pole to pole.
  MeshBuilder& Sphere(float radius, int segments = 12, int rings = 8);
  /// Capsule along y of total `height` (at least 2 * radius); `rings` per half sphere.
  MeshBuilder& Capsule(float radius, float height, int segments = 12, int rings = 4);
  /// Cylinder along y centred on the origin, with caps.
  MeshBuilder& Cylinder(float radius, float height, int segments = 12);
  /// Cone along y: base at -height/2, apex at +height/2.
  MeshBuilder& Cone(float radius, float height, int segments = 12);
  /// Plane in x-z facing +y, `subdivisions` cells along each side.
  MeshBuilder& Plane(float sizeX, float sizeZ, int subdivisions = 1);
  /// Torus in the x-z plane around y.
  MeshBuilder& Torus(float majorRadius, float minorRadius, int majorSegments = 16, int minorSegments = 8);
  /// Appends another mesh (its colours if it has any, else the current colour).
  MeshBuilder& Append(const Mesh& mesh);

  int vertexCount() const { return int(positions_.size()); }
  /// The mesh built so far (the builder keeps its contents).
  std::shared_ptr<Mesh> Build(std::string name = "Mesh") const;
  void Clear();

 private:
  struct Vertex {
    Vec3 p, n;
    Vec2 uv;
  };
  // Appends a primitive given in local space: transformed, coloured, flat-shaded if asked.
  void Emit(const std::vector<Vertex>& verts, const std::vector<uint32_t>& tris,
            const std::vector<Color>* colors = nullptr);
  // Parametric grid (nu x nv cells) of a surface; triangles are oriented along the normals.
  template <class F>
  void Grid(int nu, int nv, F&& f);

  std::vector<Vec3> positions_, normals_;
  std::vector<Color> colors_;
  std::vector<Vec2> uvs_;
  std::vector<uint32_t> indices_;
  Mat4 xf_;
  Color color_ = Color::White();
  bool flat_ = false;
};

}  // namespace zen
