#include "battle/melee_equipment.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "battle/axe_view.h"
#include "battle/boxing_view.h"
#include "battle/katana_view.h"
#include "battle/player_anim_event.h"
#include "battle/player_view.h"
#include "battle/player_boxing_view.h"
#include "battle/player_weapon_view.h"
#include "battle/shield_view.h"
#include "battle/soldier_animations.h"
#include "battle/weapon_view.h"
#include "core/layers.h"
#include "platform/anim/animator.h"
#include "platform/physics/box_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/log.h"
#include "platform/scene/transform.h"

using zen::Color;
using zen::GameObject;
using zen::MeshBuilder;
using zen::Quat;
using zen::Transform;
using zen::Vec3;

namespace {

constexpr Color kSteel = Color::Hex(0xd9dee6);
constexpr Color kEdge = Color::Hex(0xf4f7fb);
constexpr Color kGold = Color::Hex(0xffc83d);
constexpr Color kGrip = Color::Hex(0x5b3a24);
constexpr Color kWood = Color::Hex(0x9a6a3c);
constexpr Color kDarkWood = Color::Hex(0x6b4226);
constexpr Color kIron = Color::Hex(0x8b929c);

// The weapon leans forward in the resting hand; the swing turns the holder about x.
constexpr float REST_TILT = 55;

std::shared_ptr<zen::Mesh> Cached(const std::string& key, const std::function<void(MeshBuilder&)>& build) {
  static std::map<std::string, std::shared_ptr<zen::Mesh>> meshes;
  auto& m = meshes[key];
  if (!m) {
    MeshBuilder b;
    build(b);
    m = b.Build(key);
  }
  return m;
}

std::shared_ptr<zen::Material> WeaponMaterial() {
  static std::shared_ptr<zen::Material> m = zen::Material::Create(Color::White(), "WeaponExtras");
  return m;
}

void Sword(MeshBuilder& b) {
  b.SetColor(kGrip).SetTransform(Vec3{0, 0, 0});
  b.Cylinder(0.035f, 0.22f, 10);
  b.SetColor(kGold).SetTransform(Vec3{0, -0.13f, 0});
  b.Sphere(0.05f, 10, 6);
  b.SetColor(kGold).SetTransform(Vec3{0, 0.13f, 0});
  b.RoundedBox({0.3f, 0.05f, 0.08f}, 0.02f, 2);
  b.SetColor(kSteel).SetTransform(Vec3{0, 0.68f, 0});
  b.Box({0.11f, 1.0f, 0.025f});
  b.SetColor(kEdge).SetTransform(Vec3{0, 1.23f, 0}, Quat::Euler(0, 45, 0), {1, 1, 0.25f});
  b.Cone(0.078f, 0.12f, 4);
}

void Club(MeshBuilder& b) {
  b.SetColor(kDarkWood).SetTransform(Vec3{0, 0.1f, 0});
  b.Cylinder(0.045f, 0.4f, 10);
  b.SetColor(kWood).SetTransform(Vec3{0, 0.72f, 0});
  b.Capsule(0.13f, 0.95f, 12, 4);
  for (int i = 0; i < 4; ++i) {
    const float a = float(i) * 90.f;
    b.SetColor(Color::Hex(0xe8d5b0))
        .SetTransform(Vec3{0, 0.8f + 0.12f * float(i % 2), 0} + Quat::Euler(0, a, 0) * Vec3{0.12f, 0, 0},
                      Quat::Euler(0, a, -90));
    b.Cone(0.04f, 0.1f, 6);
  }
}

void Pitchfork(MeshBuilder& b) {
  b.SetColor(kWood).SetTransform(Vec3{0, 0.45f, 0});
  b.Cylinder(0.03f, 1.35f, 8);
  b.SetColor(kIron).SetTransform(Vec3{0, 1.13f, 0});
  b.Box({0.32f, 0.04f, 0.04f});
  for (int i = -1; i <= 1; ++i) {
    b.SetColor(kIron).SetTransform(Vec3{0.14f * float(i), 1.3f, 0});
    b.Cylinder(0.018f, 0.32f, 6);
    b.SetColor(kEdge).SetTransform(Vec3{0.14f * float(i), 1.5f, 0});
    b.Cone(0.022f, 0.08f, 6);
  }
}

void Katana(MeshBuilder& b) {
  b.SetColor(Color::Hex(0x2b2b36)).SetTransform(Vec3{0, 0, 0});
  b.Cylinder(0.03f, 0.3f, 10);
  b.SetColor(kGold).SetTransform(Vec3{0, 0.16f, 0});
  b.Cylinder(0.075f, 0.025f, 14);
  for (int i = 0; i < 4; ++i) {
    // A slight curve: four segments turning a little each.
    const float y = 0.33f + 0.27f * float(i);
    b.SetColor(kEdge).SetTransform(Vec3{0, y, -0.012f * float(i * i)}, Quat::Euler(-3.f * float(i), 0, 0));
    b.Box({0.02f, 0.28f, 0.07f});
  }
}

void Axe(MeshBuilder& b) {
  b.SetColor(kWood).SetTransform(Vec3{0, 0.3f, 0});
  b.Cylinder(0.03f, 0.85f, 8);
  b.SetColor(kIron).SetTransform(Vec3{0, 0.64f, 0.1f});
  b.RoundedBox({0.05f, 0.3f, 0.26f}, 0.02f, 2);
  b.SetColor(kEdge).SetTransform(Vec3{0, 0.64f, 0.24f});
  b.Box({0.03f, 0.34f, 0.04f});
}

void Glove(MeshBuilder& b, const Color& c) {
  b.SetColor(c).SetTransform(Vec3{0, 0, 0});
  b.Sphere(0.15f, 14, 10);
  b.SetColor(c).SetTransform(Vec3{0.08f, 0.02f, 0.06f});
  b.Sphere(0.07f, 10, 6);  // thumb
  b.SetColor(Color::White()).SetTransform(Vec3{0, -0.12f, 0});
  b.Cylinder(0.1f, 0.09f, 12);  // cuff
}

void Shield(MeshBuilder& b) {
  b.SetColor(kDarkWood).SetTransform(Vec3{0, 0, 0}, Quat::Euler(90, 0, 0));
  b.Cylinder(0.42f, 0.06f, 20);
  b.SetColor(kIron).SetTransform(Vec3{0, 0, 0.01f}, Quat::Euler(90, 0, 0));
  b.Torus(0.41f, 0.03f, 24, 6);
  b.SetColor(kIron).SetTransform(Vec3{0, 0, 0.04f});
  b.Sphere(0.09f, 12, 8);  // boss
}

void Stick(MeshBuilder& b) {
  b.SetColor(kDarkWood).SetTransform(Vec3{0, 0.35f, 0});
  b.Cylinder(0.03f, 0.9f, 8);
  b.SetColor(Color::Hex(0xb455e0)).SetTransform(Vec3{0, 0.85f, 0});
  b.Sphere(0.1f, 12, 8);
  b.SetColor(kGold).SetTransform(Vec3{0, 0.76f, 0});
  b.Torus(0.06f, 0.02f, 12, 6);
}

/// A weapon object under `parent` with its mesh, scaled with the figure and leaning `tilt`.
GameObject* Model(Transform& parent, const char* name, const std::string& key,
                  const std::function<void(MeshBuilder&)>& build, float k, float tilt = REST_TILT) {
  GameObject* go = GameObject::Create(name, &parent);
  go->transform().SetLocalScale(Vec3::One() * k);
  go->transform().SetLocalRotation(Quat::Euler(tilt, 0, 0));
  go->AddComponent<zen::MeshRenderer>(Cached(key, build), WeaponMaterial());
  return go;
}

/// The weapon's hurting part: a trigger box in the weapon's own frame.
template <class Trigger>
Trigger* Arm(GameObject& weapon, const Vec3& center, const Vec3& size) {
  weapon.SetLayer(Layers::SELFWEAPON);
  auto* box = weapon.AddComponent<zen::BoxCollider>();
  box->SetCenter(center);
  box->SetSize(size);
  box->SetTrigger(true);
  return weapon.AddComponent<Trigger>();
}

}  // namespace

bool MeleeEquipment::IsMelee(std::string_view kind) {
  return kind == "Sword" || kind == "Club" || kind == "Pitchfork" || kind == "Boxing" || kind == "Shield" ||
         kind == "Katana" || kind == "Berserker" || kind == "MagicStick";
}

void MeleeEquipment::Equip(GameObject& root, const TroopDef& troop) {
  const std::string& kind = troop.kind;
  if (!IsMelee(kind)) return;
  Transform* holder1 = root.transform().Find("Body/Character/Holder1");
  Transform* holder2 = holder1 ? holder1->Find("Holder2") : nullptr;
  Transform* leftHand = root.transform().Find("Body/Character/Hips/Spine/LeftUpperArm/LeftForearm/LeftHand");
  if (!holder1 || !holder2 || !leftHand) {
    zen::Log::Warningf("MeleeEquipment: '%s' has no weapon holders or hands", root.name().c_str());
    return;
  }
  const float k = troop.scale;
  zen::Animator* weaponAnimator = holder1->gameObject().GetComponent<zen::Animator>();
  const bool thrust = kind == "Boxing";
  if (weaponAnimator)
    weaponAnimator->SetRuntimeAnimatorController(
        SoldierAnimations::SwingController(k, holder1->localPosition(), thrust));

  PlayerWeaponView* loop = nullptr;
  if (kind == "Sword") {
    Arm<WeaponView>(*Model(*holder2, "Sword", "WeaponSword", Sword, k), {0, 0.7f, 0}, {0.3f, 1.2f, 0.3f});
  } else if (kind == "Club") {
    Arm<WeaponView>(*Model(*holder2, "Club", "WeaponClub", Club, k), {0, 0.7f, 0}, {0.35f, 1.1f, 0.35f});
  } else if (kind == "Pitchfork") {
    Arm<WeaponView>(*Model(*holder2, "Pitchfork", "WeaponPitchfork", Pitchfork, k), {0, 1.2f, 0},
                    {0.4f, 0.8f, 0.3f});
  } else if (kind == "Katana") {
    Arm<KatanaView>(*Model(*holder2, "Katana", "WeaponKatana", Katana, k), {0, 0.75f, 0}, {0.25f, 1.1f, 0.3f});
  } else if (kind == "Berserker") {
    Arm<AxeView>(*Model(*holder2, "Axe", "WeaponAxe", Axe, k), {0, 0.6f, 0.12f}, {0.3f, 0.5f, 0.5f});
    Model(*leftHand, "LeftAxe", "WeaponAxe", Axe, k, 60);
  } else if (kind == "Shield") {
    Arm<ShieldView>(*Model(*holder2, "Shield", "WeaponShield", Shield, k, 0), {0, 0, 0.05f}, {0.9f, 0.9f, 0.35f});
  } else if (kind == "MagicStick") {
    Arm<WeaponView>(*Model(*holder2, "Stick", "WeaponStick", Stick, k), {0, 0.75f, 0}, {0.3f, 0.5f, 0.3f});
  } else if (kind == "Boxing") {
    const Color red = Color::Hex(0xe5322d);
    Arm<BoxingView>(*Model(*holder2, "Glove", "WeaponGlove", [&](MeshBuilder& b) { Glove(b, red); }, k, 0), {},
                    {0.4f, 0.4f, 0.4f});
    Model(*leftHand, "LeftGlove", "WeaponGlove", [&](MeshBuilder& b) { Glove(b, red); }, k, 0);
    loop = root.AddComponent<PlayerBoxingView>();
  }
  if (!loop) loop = root.AddComponent<PlayerWeaponView>();
  loop->minDistanceToAttack = ATTACK_DISTANCE;
}

void MeleeEquipment::Wire(GameObject& root, PlayerView& unit) {
  if (!root.GetComponent<PlayerWeaponView>()) return;
  zen::Animator* weapon = unit.holder1Animator.get();
  if (!weapon) return;
  PlayerAnimEvent* events = weapon->gameObject().GetComponent<PlayerAnimEvent>();
  if (!events) {
    events = weapon->gameObject().AddComponent<PlayerAnimEvent>();
    events->playerView = &unit;
  }
  if (!unit.playerAnimEvent) unit.playerAnimEvent = events;
}
