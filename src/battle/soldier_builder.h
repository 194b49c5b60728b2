// SoldierBuilder: assembles a soldier template in code from the humanoid rig: the unit's body,
// navigation agent, sound source, animated character with its low-poly figure, weapon holders and
// ragdoll puppet; and registers one template per troop type of the roster.
//
// Template hierarchy (the unit's root is placed by spawning and does not move afterwards):
//   <TroopName>                 unit root (PlayerView and the kind components go here)
//     Body                      Rigidbody (kinematic, no gravity), CapsuleCollider (trigger),
//                               AudioSource; moved each physics step towards Agent
//       Character               Animator (main), SoldierLook; the animated character and the
//                               puppet's target root; bones Hips/Spine/Head, arms, hands, legs, feet
//         Holder1               Animator (weapon), Rigidbody (kinematic)
//           Holder2             Rigidbody (kinematic)
//     Agent                     NavMeshAgent; a sibling of Body so moving the body never moves it
//     Puppet                    Puppet with one muscle object per rig bone
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "battle/troop_roster_data.h"
#include "platform/render/material.h"
#include "platform/scene/game_object.h"

class SoldierBuilder {
 public:
  /// Resource path prefix of the soldier templates.
  static constexpr const char* PREFAB_PATH = "Prefabs/Players/";
  /// Physics layers of the unit's body and of its ragdoll's parts (Layers.PLAYER and RAGDOLL).
  static constexpr int UNIT_LAYER = 8;
  static constexpr int RAGDOLL_LAYER = 9;

  /// Builds the soldier of `troop` under `root`, dressed for the player's side.
  static void Build(zen::GameObject& root, const TroopDef& troop, const TroopRosterData& roster);
  /// The side's main body material, shared by every soldier of that side.
  static std::shared_ptr<zen::Material> BodyMaterial(bool isPlayer);
  /// The side's material for the other side-coloured parts.
  static std::shared_ptr<zen::Material> OtherMaterial(bool isPlayer);
  /// Dresses a soldier (any object at or above its animated character) for a side: swaps the body
  /// and other materials and leaves headgear, face and the other extras alone.
  static void ApplySide(zen::GameObject& root, bool isPlayer);
  /// "Prefabs/Players/" + name.
  static std::string PathOf(std::string_view templateName);
};

/// Registers "Prefabs/Players/<name>" for every troop of the roster (troops.json).
void RegisterSoldierTemplates();
