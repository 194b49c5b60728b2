/*
 * Keeps triangle meshes on the CPU with their normals, bounding box and a version number. New data
 * is checked as a whole before it replaces the old; missing normals and the bounds are then
 * derived from it. Accepted data raises the version, which tells the renderer that its GPU copy is
 * stale.
 */
#include "platform/render/mesh.h"

#include <atomic>

#include "platform/render/internal/gl_device.h"
#include "platform/scene/log.h"

namespace zen {

void Bounds::Encapsulate(const Vec3& p) {
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

std::shared_ptr<Mesh> Mesh::Create(std::string name) {
  static std::atomic<uint32_t> next{1};
  std::shared_ptr<Mesh> m(new Mesh());
  m->name_ = std::move(name);
  m->serial_ = next++;
  return m;
}

Mesh::~Mesh() { internal::GlDevice::ReleaseMesh(*this); }

bool Mesh::SetData(std::vector<Vec3> positions, std::vector<Vec3> normals, std::vector<Color> colors,
                   std::vector<Vec2> uvs, std::vector<uint32_t> indices) {
  size_t n = positions.size();
  auto okSize = [n](size_t s) { return s == 0 || s == n; };
  if (!okSize(normals.size()) || !okSize(colors.size()) || !okSize(uvs.size()) || indices.size() % 3 != 0) {
    Log::Warningf("Mesh '%s': vertex arrays of different lengths or a partial triangle; data ignored",
                  name_.c_str());
    return false;
  }
  // Every check runs before the first move below, so a rejected call leaves the old arrays, bounds
  // and version as they were.
  for (uint32_t i : indices) {
    if (i >= n) {
      Log::Warningf("Mesh '%s': index %u names no vertex (%zu vertices); data ignored", name_.c_str(), i, n);
      return false;
    }
  }
  positions_ = std::move(positions);
  normals_ = std::move(normals);
  colors_ = std::move(colors);
  uvs_ = std::move(uvs);
  indices_ = std::move(indices);
  if (normals_.empty() && !positions_.empty()) RecalculateNormals();
  RecalculateBounds();
  ++version_;
  return true;
}

void Mesh::RecalculateNormals() {
  normals_.assign(positions_.size(), Vec3{});
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
    Vec3 n = Cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);  // length = 2 * area
    // Added unnormalised so that larger triangles weigh more: areas 2 and 0.5 contribute vectors
    // of length 4 and 1 to a shared vertex.
    normals_[a] += n;
    normals_[b] += n;
    normals_[c] += n;
  }
  for (auto& n : normals_) n = n.Normalized();
  ++version_;
}

void Mesh::RecalculateBounds() {
  if (positions_.empty()) {
    bounds_ = {};
    return;
  }
  // Starts from a real vertex because a default box would keep the origin inside, even for a mesh
  // far away from it.
  bounds_.min = bounds_.max = positions_[0];
  for (const auto& p : positions_) bounds_.Encapsulate(p);
}

}  // namespace zen
