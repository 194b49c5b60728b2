// Draws a mesh with a material at its object's transform. Renderers that share a mesh and a
// material are drawn together in one instanced call, so keep materials shared where you can.
#pragma once

#include <memory>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace zen {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);
  /// Copies settings; the copy shares the mesh and the material (an instance material too,
  /// which the copy clones again on its own first `material()`).
  MeshRenderer(const MeshRenderer& o);
  ~MeshRenderer() override;

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
  /// The material as set, possibly shared with other renderers.
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  /// This renderer's own material: the shared one is cloned on first access, so changing it
  /// touches this renderer only (and takes it out of the shared batch).
  const std::shared_ptr<Material>& material();
  /// Makes `m` this renderer's own material.
  void SetMaterial(std::shared_ptr<Material> m);

  /// Casts into the directional light's shadow map.
  bool shadowCasting = true;

  /// Bounds of the mesh in world space (a box around the transformed mesh box).
  Bounds bounds() const;

  void OnEnable() override;
  void OnDisable() override;

  /// Slot in the renderer's list; -1 when not registered. Not for game code.
  int registrySlot = -1;

 private:
  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<Material> material_;
  bool ownsMaterial_ = false;
};

}  // namespace zen
