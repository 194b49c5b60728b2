// SoldierLook: on a soldier's animated character, the renderers whose material shows the side
// (body and other parts) with the materials of both sides, so a unit can be dressed for either.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

class SoldierLook : public zen::Component {
 public:
  /// Torso and sleeves: the side's main material (the unit's main body mesh).
  std::vector<zen::Ref<zen::MeshRenderer>> bodyRenderers;
  /// Trousers and other side-coloured parts: the side's other material.
  std::vector<zen::Ref<zen::MeshRenderer>> otherRenderers;
  std::shared_ptr<zen::Material> selfMaterial, opponentMaterial;
  std::shared_ptr<zen::Material> otherSelfMaterial, otherOpponentMaterial;
  /// The main animator (on this object).
  zen::Ref<zen::Animator> anim;
  /// Template name of the troop.
  std::string troopName;

  /// Whether the unit is dressed as the player's.
  bool isPlayerSide() const { return isPlayerSide_; }
  /// Dresses the side-coloured renderers for the player's side or the enemy's; headgear, face,
  /// hands, boots and belt keep their own materials.
  void ApplySide(bool isPlayer);

 private:
  bool isPlayerSide_ = true;
};
