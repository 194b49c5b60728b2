/*
 * Ties a mesh and a material to a scene object and lists itself with the world's Renderer while
 * enabled. The material stays shared until `material()` asks for a private one.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"

namespace zen {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : mesh_(std::move(mesh)), material_(std::move(material)) {}

// ownsMaterial_ and registrySlot keep their defaults, so the copy counts as unregistered and not
// owning its material.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Component(o), shadowCasting(o.shadowCasting), mesh_(o.mesh_), material_(o.material_) {}

MeshRenderer::~MeshRenderer() = default;  // OnDisable has unregistered it

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  material_ = std::move(m);
  ownsMaterial_ = false;
}

const std::shared_ptr<Material>& MeshRenderer::material() {
  if (!ownsMaterial_) {
    material_ = material_ ? material_->Clone() : Material::Create();
    ownsMaterial_ = true;
  }
  return material_;
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) {
  material_ = std::move(m);
  // Null is not owned, so the next `material()` call creates a fresh default.
  ownsMaterial_ = material_ != nullptr;
}

Bounds MeshRenderer::bounds() const {
  Bounds local = mesh_ ? mesh_->bounds() : Bounds{};
  const Mat4& m = transform().localToWorldMatrix();
  Bounds b;
  b.min = b.max = m.MultiplyPoint3x4(local.min);
  // The bits of i pick a corner: 5 takes max x, min y, max z. Without a mesh all eight fall on the
  // object's position.
  for (int i = 0; i < 8; ++i) {
    Vec3 c{(i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
           (i & 4) ? local.max.z : local.min.z};
    b.Encapsulate(m.MultiplyPoint3x4(c));
  }
  return b;
}

void MeshRenderer::OnEnable() { gameObject().world().GetOrAddSubsystem<Renderer>().meshRenderers.Add(this); }
void MeshRenderer::OnDisable() {
  // Only looks the Renderer up, so disabling does not create one.
  if (auto* r = gameObject().world().GetSubsystem<Renderer>()) r->meshRenderers.Remove(this);
}

}  // namespace zen
