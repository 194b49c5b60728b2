#include "battle/soldier_builder.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "battle/melee_equipment.h"
#include "battle/ranged_equipment.h"
#include "battle/soldier_animations.h"
#include "battle/soldier_look.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/puppet/humanoid_rig.h"
#include "platform/puppet/muscle_collision_receiver.h"
#include "platform/puppet/puppet.h"
#include "platform/puppet/puppet_builder.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"

using zen::Color;
using zen::GameObject;
using zen::HumanoidRig;
using zen::Material;
using zen::Mesh;
using zen::MeshBuilder;
using zen::MeshRenderer;
using zen::Quat;
using zen::Transform;
using zen::Vec3;

namespace {

// Linear drag of the ragdoll's parts. The blows push the hips of a 70 kg body: with a light drag
// (0.1) a sword threw it 6 m and a shield 14 m; this one brakes a throw to a few metres and a
// tumble, while a fall from standing height is barely slowed (it ends at some 10 m/s).
constexpr float RAGDOLL_DRAG = 1;
// Mass of a weapon holder's body (kg).
constexpr float HOLDER_MASS = 0.3f;

// Fixed colours of the figure's extras.
constexpr Color kHair = Color::Hex(0x6b3e1e);
constexpr Color kBrow = Color::Hex(0x4a2e1a);
constexpr Color kEye = Color::Hex(0x1d1d28);
constexpr Color kMouth = Color::Hex(0x9a3a32);
constexpr Color kCheek = Color::Hex(0xff9c8a);
constexpr Color kBoot = Color::Hex(0x4a3426);
constexpr Color kBelt = Color::Hex(0x5b3a24);
constexpr Color kDark = Color::Hex(0x34343c);

// Head geometry shared by the face and every headgear, in the head bone's frame (1.8 m figure).
constexpr Vec3 kHeadCentre{0, 0.19f, 0};
constexpr float kHeadRadius = 0.205f;
constexpr float kHeadScale = 1.15f;

std::string Hex(const Color& c) {
  char s[16];
  std::snprintf(s, sizeof s, "%02x%02x%02x%02x", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f),
                int(c.b * 255 + 0.5f), int(c.a * 255 + 0.5f));
  return s;
}

/// One mesh per key for the whole run, so every soldier shares it (instanced drawing).
std::shared_ptr<Mesh> Cached(const std::string& key, const std::function<void(MeshBuilder&)>& build) {
  static std::map<std::string, std::shared_ptr<Mesh>> meshes;
  auto& m = meshes[key];
  if (!m) {
    MeshBuilder b;
    build(b);
    m = b.Build(key);
  }
  return m;
}

std::shared_ptr<Material> SharedMaterial(const std::string& key, const Color& c) {
  static std::map<std::string, std::shared_ptr<Material>> materials;
  auto& m = materials[key];
  if (!m) m = Material::Create(c, key);
  return m;
}

/// The white material of the vertex-coloured extras (face, hands, boots, headgear).
std::shared_ptr<Material> ExtrasMaterial() { return SharedMaterial("SoldierExtras", Color::White()); }

// Primitive placement helpers.
void Put(MeshBuilder& b, const Color& c, const Vec3& p, const Quat& r = {}, const Vec3& s = Vec3::One()) {
  b.SetColor(c).SetTransform(p, r, s);
}
void Ellipsoid(MeshBuilder& b, const Color& c, const Vec3& p, const Vec3& radii, const Quat& r = {},
               int seg = 12, int rings = 8) {
  Put(b, c, p, r, radii);
  b.Sphere(1, seg, rings);
}

/// A cap over the top and back of the head that leaves the face open.
void Dome(MeshBuilder& b, const Color& c, float grow = 0, float heightScale = 1) {
  const float r = 0.225f + grow;
  Ellipsoid(b, c, {0, 0.24f, -0.035f}, {r, r * heightScale, r}, {}, 18, 12);
}
/// A brow band around the head.
void Rim(MeshBuilder& b, const Color& c, float y = 0.275f, float minor = 0.028f, float major = 0.207f) {
  Put(b, c, {0, y, -0.02f});
  b.Torus(major, minor, 24, 8);
}

void Face(MeshBuilder& b, const Color& skin, const Color& beard) {
  Ellipsoid(b, skin, kHeadCentre, Vec3::One() * kHeadRadius, {}, 20, 14);
  for (float side : {-1.f, 1.f}) {
    Ellipsoid(b, skin, {side * 0.2f, 0.18f, 0}, {0.03f, 0.05f, 0.045f});                       // ear
    Ellipsoid(b, kEye, {side * 0.074f, 0.215f, 0.181f}, {0.038f, 0.056f, 0.027f}, {}, 12, 8);  // eye
    Ellipsoid(b, Color::White(), {side * 0.062f, 0.232f, 0.205f}, Vec3::One() * 0.012f, {}, 8, 6);
    Put(b, kBrow, {side * 0.075f, 0.283f, 0.172f}, Quat::Euler(0, 0, side * -8), {1, 1, 1});
    b.RoundedBox({0.065f, 0.018f, 0.025f}, 0.008f, 2);
    Ellipsoid(b, kCheek, {side * 0.118f, 0.15f, 0.152f}, {0.032f, 0.022f, 0.018f}, {}, 10, 6);
  }
  Ellipsoid(b, skin, {0, 0.17f, 0.198f}, {0.03f, 0.028f, 0.026f}, {}, 10, 6);  // nose
  if (beard.a > 0) {
    Ellipsoid(b, beard, {0, 0.085f, 0.095f}, {0.185f, 0.15f, 0.125f}, Quat::Euler(-12, 0, 0), 16, 10);
    for (float side : {-1.f, 1.f})
      Ellipsoid(b, beard, {side * 0.045f, 0.14f, 0.198f}, {0.05f, 0.022f, 0.022f},
                Quat::Euler(0, 0, side * 14));
  } else {
    Put(b, kMouth, {0, 0.118f, 0.19f});
    b.RoundedBox({0.075f, 0.022f, 0.025f}, 0.01f, 2);
  }
}

Color Shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

void BuildHeadgear(MeshBuilder& b, const TroopDef& t) {
  const Color a = t.accent, s = t.secondary;
  switch (t.headgear) {
    case Headgear::None:
      Dome(b, kHair, -0.005f, 0.95f);
      break;
    case Headgear::KnightHelmet:
      // A great helm over the whole head, with a dark eye slit and a gold cross and plume.
      Put(b, a, kHeadCentre + Vec3{0, 0.015f, 0});
      b.RoundedBox({0.45f, 0.47f, 0.45f}, 0.15f, 4);
      Put(b, kDark, {0, 0.225f, 0.222f});
      b.RoundedBox({0.3f, 0.04f, 0.03f}, 0.012f, 2);
      Put(b, s, {0, 0.27f, 0.223f});
      b.RoundedBox({0.045f, 0.3f, 0.025f}, 0.01f, 2);
      Put(b, s, {0, 0.2f, 0});
      b.Torus(0.229f, 0.018f, 24, 6);
      Ellipsoid(b, s, {0, 0.5f, -0.06f}, {0.05f, 0.11f, 0.16f}, Quat::Euler(-18, 0, 0));  // plume
      break;
    case Headgear::Hood:
      Ellipsoid(b, a, {0, 0.23f, -0.045f}, Vec3::One() * 0.237f, {}, 18, 12);
      Put(b, a, {0, 0.37f, -0.2f}, Quat::Euler(-62, 0, 0));
      b.Cone(0.13f, 0.24f, 14);  // the hood's tip, falling back
      Rim(b, Shade(a, 0.8f), 0.255f, 0.03f, 0.215f);
      Ellipsoid(b, s, {0.21f, 0.4f, -0.06f}, {0.022f, 0.15f, 0.05f}, Quat::Euler(0, 0, -28));  // feather
      break;
    case Headgear::CaveHair:
      Dome(b, a, 0.0f, 1.0f);
      for (int i = 0; i < 7; ++i) {
        const float ang = -70 + 140 * float(i) / 6.f;
        const Quat r = Quat::Euler(-20, 0, ang * 0.6f);
        Put(b, a, kHeadCentre + r * Vec3{0, 0.245f, -0.02f}, r);
        b.Cone(0.065f, 0.16f, 8);
      }
      Put(b, s, {0, 0.46f, -0.02f}, Quat::Euler(0, 20, 90));
      b.Capsule(0.025f, 0.24f, 8, 2);  // a bone in the hair
      for (float side : {-1.f, 1.f})
        Ellipsoid(b, s, Quat::Euler(0, 20, 0) * Vec3{side * 0.12f, 0, 0} + Vec3{0, 0.46f, -0.02f},
                  Vec3::One() * 0.04f);
      break;
    case Headgear::HeadGuard:
      // A padded sparring guard: cap, thick brow roll, cheek pads and a stripe over the top.
      Dome(b, a, 0.012f, 1.0f);
      Rim(b, a, 0.285f, 0.05f, 0.2f);
      for (float side : {-1.f, 1.f}) Ellipsoid(b, a, {side * 0.19f, 0.16f, 0.05f}, {0.06f, 0.105f, 0.1f});
      Put(b, s, {0, 0.36f, -0.03f});
      b.RoundedBox({0.07f, 0.27f, 0.47f}, 0.03f, 2);
      break;
    case Headgear::CrestHelmet:
      Dome(b, a, 0.006f, 1.05f);
      Rim(b, Shade(a, 0.85f));
      Put(b, s, {0, 0.52f, -0.06f});
      b.RoundedBox({0.075f, 0.2f, 0.46f}, 0.035f, 2);  // crest
      Put(b, Shade(a, 0.8f), {0, 0.41f, -0.05f});
      b.Box({0.07f, 0.05f, 0.3f});
      for (float side : {-1.f, 1.f}) {
        Put(b, a, {side * 0.19f, 0.17f, 0.08f}, Quat::Euler(0, side * -25, 0));
        b.RoundedBox({0.045f, 0.14f, 0.1f}, 0.02f, 2);  // cheek guards
      }
      break;
    case Headgear::NoseHelmet:
      Dome(b, a, 0.006f, 1.05f);
      Rim(b, s, 0.275f, 0.03f);
      Put(b, a, {0, 0.235f, 0.205f});
      b.RoundedBox({0.036f, 0.12f, 0.03f}, 0.012f, 2);
      Put(b, a, {0, 0.5f, -0.035f});
      b.Cone(0.045f, 0.12f, 10);  // spike
      Put(b, s, {0, 0.35f, -0.03f});
      b.RoundedBox({0.04f, 0.26f, 0.46f}, 0.02f, 2);  // band over the top
      break;
    case Headgear::Headband:
      Dome(b, s, -0.01f, 0.92f);
      Rim(b, a, 0.3f, 0.026f, 0.205f);
      for (float side : {-1.f, 1.f}) {
        Put(b, a, {side * 0.05f, 0.26f, -0.27f}, Quat::Euler(35, side * 15, 0));
        b.RoundedBox({0.05f, 0.02f, 0.16f}, 0.009f, 2);  // tails
      }
      break;
    case Headgear::StrawHat:
      Put(b, a, {0, 0.33f, -0.01f});
      b.Cylinder(0.37f, 0.025f, 24);
      Put(b, Shade(a, 0.92f), {0, 0.4f, -0.02f});
      b.Cylinder(0.175f, 0.13f, 20);
      Ellipsoid(b, Shade(a, 0.92f), {0, 0.465f, -0.02f}, {0.175f, 0.06f, 0.175f}, {}, 20, 8);
      Put(b, s, {0, 0.365f, -0.02f});
      b.Cylinder(0.18f, 0.045f, 20);
      break;
    case Headgear::HornedHelmet:
      Dome(b, a, 0.006f, 1.02f);
      Rim(b, Color::Hex(0x6b4226), 0.275f, 0.032f);
      for (float side : {-1.f, 1.f}) {
        const Quat r = Quat::Euler(0, 0, side * -48);
        Put(b, s, {side * 0.24f, 0.36f, -0.02f}, r);
        b.Cone(0.06f, 0.22f, 10);
        Put(b, s, Vec3{side * 0.24f, 0.36f, -0.02f} + r * Vec3{0, 0.13f, 0} + Vec3{0, 0.04f, 0},
            Quat::Euler(0, 0, side * -15));
        b.Cone(0.03f, 0.1f, 8);  // the tip curls up
      }
      break;
    case Headgear::Kabuto:
      Dome(b, a, 0.008f, 1.02f);
      Ellipsoid(b, a, {0, 0.2f, -0.1f}, {0.28f, 0.09f, 0.21f}, Quat::Euler(12, 0, 0), 18, 8);  // neck guard
      Rim(b, s, 0.275f, 0.02f);
      for (float side : {-1.f, 1.f}) {
        Put(b, s, {side * 0.075f, 0.44f, 0.17f}, Quat::Euler(-10, 0, side * 32));
        b.RoundedBox({0.03f, 0.22f, 0.02f}, 0.01f, 2);  // the crescent
      }
      Put(b, s, {0, 0.31f, 0.2f});
      b.RoundedBox({0.07f, 0.05f, 0.03f}, 0.012f, 2);
      break;
    case Headgear::Crown:
      Dome(b, kHair, -0.004f, 0.95f);
      Put(b, a, {0, 0.41f, -0.01f});
      b.Cylinder(0.155f, 0.08f, 20);
      for (int i = 0; i < 6; ++i) {
        const float ang = float(i) * 60.f * 0.0174533f;
        Put(b, a, {std::sin(ang) * 0.14f, 0.49f, -0.01f + std::cos(ang) * 0.14f});
        b.Cone(0.035f, 0.09f, 8);
      }
      for (int i = 0; i < 3; ++i) {
        const float ang = float(i - 1) * 50.f * 0.0174533f;
        Ellipsoid(b, s, {std::sin(ang) * 0.155f, 0.41f, -0.01f + std::cos(ang) * 0.155f},
                  Vec3::One() * 0.026f);
      }
      break;
    case Headgear::WizardHat:
      Put(b, a, {0, 0.33f, -0.02f});
      b.Cylinder(0.33f, 0.025f, 24);
      Put(b, a, {0, 0.58f, -0.06f}, Quat::Euler(-14, 0, 6));
      b.Cone(0.2f, 0.5f, 18);
      Put(b, s, {0, 0.365f, -0.025f});
      b.Cylinder(0.2f, 0.05f, 20);
      Ellipsoid(b, s, {0.0f, 0.5f, 0.125f}, {0.035f, 0.035f, 0.015f}, Quat::Euler(-14, 0, 0), 8, 6);  // star
      break;
    case Headgear::Goggles:
      Dome(b, a, 0.004f, 1.0f);
      Rim(b, kDark, 0.225f, 0.018f, 0.214f);
      for (float side : {-1.f, 1.f}) {
        Put(b, kDark, {side * 0.072f, 0.225f, 0.195f}, Quat::Euler(90, 0, 0));
        b.Cylinder(0.058f, 0.05f, 14);
        Put(b, s, {side * 0.072f, 0.225f, 0.222f}, Quat::Euler(90, 0, 0));
        b.Cylinder(0.044f, 0.012f, 14);  // lens
      }
      break;
    case Headgear::FurHat:
      Put(b, a, {0, 0.37f, -0.02f});
      b.Cylinder(0.23f, 0.17f, 20);
      Ellipsoid(b, a, {0, 0.455f, -0.02f}, {0.23f, 0.1f, 0.23f}, {}, 20, 8);
      Rim(b, s, 0.29f, 0.045f, 0.225f);
      for (float side : {-1.f, 1.f}) Ellipsoid(b, a, {side * 0.205f, 0.19f, -0.01f}, {0.05f, 0.11f, 0.085f});
      break;
    case Headgear::MinerHelmet:
      Dome(b, a, 0.008f, 1.0f);
      Ellipsoid(b, a, {0, 0.27f, 0.01f}, {0.265f, 0.022f, 0.275f}, {}, 20, 6);  // brim
      Put(b, kDark, {0, 0.34f, 0.2f}, Quat::Euler(90, 0, 0));
      b.Cylinder(0.058f, 0.07f, 14);
      Put(b, s, {0, 0.34f, 0.238f}, Quat::Euler(90, 0, 0));
      b.Cylinder(0.046f, 0.012f, 14);  // lamp
      break;
    case Headgear::PartyHat:
      Dome(b, kHair, -0.004f, 0.95f);
      Put(b, a, {0, 0.54f, -0.02f});
      b.Cone(0.14f, 0.32f, 16);
      Put(b, s, {0, 0.46f, -0.02f});
      b.Torus(0.108f, 0.016f, 16, 6);
      Put(b, s, {0, 0.56f, -0.02f});
      b.Torus(0.064f, 0.014f, 16, 6);
      Ellipsoid(b, s, {0, 0.7f, -0.02f}, Vec3::One() * 0.05f);  // pompom
      break;
  }
}

/// A mesh part on its own child of `bone`, scaled with the figure.
MeshRenderer* Part(Transform& bone, const char* name, std::shared_ptr<Mesh> mesh,
                   std::shared_ptr<Material> material, float k) {
  GameObject* go = GameObject::Create(name, &bone);
  go->transform().SetLocalScale(Vec3::One() * k);
  return go->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
}

std::shared_ptr<Mesh> Limb(const char* key, float radius, float length) {
  return Cached(key, [&](MeshBuilder& b) {
    b.SetTransform(Vec3{0, -length * 0.5f + radius * 0.4f, 0});
    b.Capsule(radius, length, 14, 4);
  });
}

}  // namespace

std::shared_ptr<Material> SoldierBuilder::BodyMaterial(bool isPlayer) {
  const TroopRosterData& r = TroopRosterData::Get();
  return isPlayer ? SharedMaterial("SoldierBodyPlayer", r.player.body)
                  : SharedMaterial("SoldierBodyEnemy", r.enemy.body);
}

std::shared_ptr<Material> SoldierBuilder::OtherMaterial(bool isPlayer) {
  const TroopRosterData& r = TroopRosterData::Get();
  return isPlayer ? SharedMaterial("SoldierOtherPlayer", r.player.other)
                  : SharedMaterial("SoldierOtherEnemy", r.enemy.other);
}

std::string SoldierBuilder::PathOf(std::string_view templateName) {
  return std::string(PREFAB_PATH) + std::string(templateName);
}

void SoldierBuilder::ApplySide(GameObject& root, bool isPlayer) {
  SoldierLook* look = root.GetComponentInChildren<SoldierLook>(true);
  if (!look) look = root.GetComponentInParent<SoldierLook>();
  if (!look) {
    zen::Log::Warningf("SoldierBuilder.ApplySide: '%s' is no soldier", root.name().c_str());
    return;
  }
  look->ApplySide(isPlayer);
}

void SoldierBuilder::Build(GameObject& root, const TroopDef& troop, const TroopRosterData& roster) {
  const float k = troop.scale;
  const float height = 1.8f * k;

  // The unit's body: a kinematic trigger capsule that follows the agent; contacts come from the
  // ragdoll's parts, so the capsule never pushes anything itself.
  GameObject* body = GameObject::Create("Body", &root.transform());
  body->SetLayer(UNIT_LAYER);
  auto* rb = body->AddComponent<zen::Rigidbody>();
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  rb->SetMass(70 * k);
  auto* capsule = body->AddComponent<zen::CapsuleCollider>();
  capsule->SetRadius(0.35f * k);
  capsule->SetHeight(height);
  capsule->SetCenter({0, height * 0.5f, 0});
  capsule->SetTrigger(true);
  auto* source = body->AddComponent<zen::AudioSource>();
  source->spatialBlend = 1;
  source->minDistance = 8;
  source->maxDistance = 80;

  // The animated character with its bones, and the hands (weapon mounts, not muscles).
  HumanoidRig rig = HumanoidRig::Create(&body->transform(), height, 70 * k);
  GameObject& character = rig.root->gameObject();
  Transform* hands[2];
  for (int i = 0; i < 2; ++i) {
    Transform* forearm = rig.bones[i == 0 ? HumanoidRig::LeftForearm : HumanoidRig::RightForearm];
    GameObject* hand = GameObject::Create(i == 0 ? "LeftHand" : "RightHand", forearm);
    hand->transform().SetLocalPosition({0, -0.3f * k, 0});
    hands[i] = &hand->transform();
  }

  auto* look = character.AddComponent<SoldierLook>();
  look->troopName = troop.name;
  look->selfMaterial = BodyMaterial(true);
  look->opponentMaterial = BodyMaterial(false);
  look->otherSelfMaterial = OtherMaterial(true);
  look->otherOpponentMaterial = OtherMaterial(false);
  const auto white = SharedMaterial("SoldierSideBase", Color::White());
  const auto extras = ExtrasMaterial();
  const Color skin = roster.skin;

  auto bone = [&](HumanoidRig::Bone b) -> Transform& { return *rig.bones[b]; };
  auto bodyPart = [&](HumanoidRig::Bone b, const char* name, std::shared_ptr<Mesh> m) {
    look->bodyRenderers.push_back(Part(bone(b), name, std::move(m), white, k));
  };
  auto otherPart = [&](HumanoidRig::Bone b, const char* name, std::shared_ptr<Mesh> m) {
    look->otherRenderers.push_back(Part(bone(b), name, std::move(m), white, k));
  };

  bodyPart(HumanoidRig::Spine, "Torso", Cached("SoldierTorso", [](MeshBuilder& b) {
             b.SetTransform(Vec3{0, 0.225f, 0});
             b.RoundedBox({0.48f, 0.48f, 0.31f}, 0.12f, 3);
           }));
  otherPart(HumanoidRig::Hips, "Shorts", Cached("SoldierShorts", [](MeshBuilder& b) {
              b.SetTransform(Vec3{0, -0.01f, 0});
              b.RoundedBox({0.42f, 0.23f, 0.28f}, 0.09f, 3);
            }));
  for (bool left : {true, false}) {
    bodyPart(left ? HumanoidRig::LeftUpperArm : HumanoidRig::RightUpperArm, "Sleeve",
             Limb("SoldierSleeve", 0.088f, 0.34f));
    bodyPart(left ? HumanoidRig::LeftForearm : HumanoidRig::RightForearm, "Forearm",
             Limb("SoldierForearm", 0.077f, 0.3f));
    otherPart(left ? HumanoidRig::LeftThigh : HumanoidRig::RightThigh, "Thigh",
              Limb("SoldierThigh", 0.112f, 0.48f));
    otherPart(left ? HumanoidRig::LeftCalf : HumanoidRig::RightCalf, "Shin",
              Limb("SoldierShin", 0.097f, 0.42f));
  }

  // Extras: one vertex-coloured mesh each, drawn with the shared white material.
  Part(bone(HumanoidRig::Spine), "Neck",
       Cached("SoldierNeck_" + Hex(skin),
              [&](MeshBuilder& b) {
                Put(b, skin, {0, 0.47f, 0});
                b.Cylinder(0.08f, 0.1f, 12);
              }),
       extras, k);
  Part(bone(HumanoidRig::Hips), "Belt",
       Cached("SoldierBelt_" + Hex(troop.secondary),
              [&](MeshBuilder& b) {
                Put(b, kBelt, {0, 0.085f, 0});
                b.RoundedBox({0.44f, 0.065f, 0.3f}, 0.028f, 2);
                Put(b, troop.secondary, {0, 0.085f, 0.15f});
                b.RoundedBox({0.085f, 0.065f, 0.025f}, 0.01f, 2);
              }),
       extras, k);
  // A big head reads from the battle camera: face and headgear grow together from the neck.
  Part(bone(HumanoidRig::Head), "Face",
       Cached("SoldierFace_" + Hex(skin) + Hex(troop.beard),
              [&](MeshBuilder& b) { Face(b, skin, troop.beard); }),
       extras, k * kHeadScale);
  Part(bone(HumanoidRig::Head), "Headgear",
       Cached("SoldierHeadgear_" + troop.name, [&](MeshBuilder& b) { BuildHeadgear(b, troop); }), extras,
       k * kHeadScale);
  for (int i = 0; i < 2; ++i) {
    Part(*hands[i], "Fist",
         Cached("SoldierHand_" + Hex(skin),
                [&](MeshBuilder& b) {
                  Put(b, skin, {0, -0.03f, 0.01f}, {}, {1, 1.05f, 1});
                  b.Sphere(0.092f, 12, 8);
                }),
         extras, k);
    Part(bone(i == 0 ? HumanoidRig::LeftFoot : HumanoidRig::RightFoot), "Boot",
         Cached("SoldierBoot",
                [](MeshBuilder& b) {
                  Put(b, kBoot, {0, 0.045f, 0.05f});
                  b.RoundedBox({0.175f, 0.15f, 0.3f}, 0.065f, 3);
                }),
         extras, k);
  }

  look->anim = character.AddComponent<zen::Animator>(SoldierAnimations::Controller(k));

  // Weapon holders: carried at the right hip, turning with the character.
  GameObject* holder1 = GameObject::Create("Holder1", &character.transform());
  holder1->transform().SetLocalPosition(Vec3{0.3f, 0.95f, -0.02f} * k);
  holder1->AddComponent<zen::Animator>(SoldierAnimations::WeaponController());
  // Light, so a loose weapon hanging from the hand does not swing the arm about.
  auto* holderBody = holder1->AddComponent<zen::Rigidbody>();
  holderBody->SetKinematic(true);
  holderBody->SetMass(HOLDER_MASS);
  GameObject* holder2 = GameObject::Create("Holder2", &holder1->transform());
  holderBody = holder2->AddComponent<zen::Rigidbody>();
  holderBody->SetKinematic(true);
  holderBody->SetMass(HOLDER_MASS);

  // The navigation agent walks on its own object; the body is pulled after it.
  GameObject* agentObject = GameObject::Create("Agent", &root.transform());
  auto* agent = agentObject->AddComponent<zen::NavMeshAgent>();
  agent->SetSpeed(troop.movementSpeed);
  agent->SetAcceleration(1e6f);
  agent->SetRadius(0.35f * k);
  agent->SetHeight(height);
  agent->angularSpeed = 720;

  // The ragdoll follows the animated character.
  GameObject* puppetObject = GameObject::Create("Puppet", &root.transform());
  zen::PuppetDef def;
  def.rootLayer = UNIT_LAYER;
  def.muscleLayer = RAGDOLL_LAYER;
  def.drag = RAGDOLL_DRAG;
  if (!zen::PuppetBuilder::Build(*puppetObject, *rig.root, rig.muscles, def))
    zen::Log::Errorf("SoldierBuilder: the ragdoll of '%s' could not be built", troop.name.c_str());

  if (auto* puppet = puppetObject->GetComponent<zen::Puppet>()) {
    // A soldier woken by a touch walks and swings on while simulated: its legs and arms never sit
    // as close to the animation as a body standing still, so it returns to following its
    // animation within a looser reach. Corpses nobody strikes are frozen after a second.
    puppet->settleDistance = 0.12f;
    puppet->settleSpeed = 2.5f;
    puppet->settleTime = 0.3f;
    puppet->freezeDeadAfter = 1;
    // The tone a corpse keeps: any more held a bent knee of the stride against gravity, so a body
    // killed mid-step lay face down with its feet in the air.
    puppet->deadMuscleWeight = 0.005f;
  }
  // The stand-in of a soldier whose ragdoll is out of the world (level of detail): one kinematic
  // capsule on the ragdoll layer, so falling bodies still meet it, blows still find the unit and
  // a fast body striking it wakes the ragdoll. Slimmer than the body trigger: limbs and blade
  // reach past it as they reach past the trunk.
  if (auto* puppet = puppetObject->GetComponent<zen::Puppet>()) {
    GameObject* standIn = GameObject::Create("StandIn", &body->transform());
    standIn->SetLayer(RAGDOLL_LAYER);
    standIn->transform().SetLocalPosition({0, height * 0.5f, 0});
    auto* standInBody = standIn->AddComponent<zen::Rigidbody>();
    standInBody->SetKinematic(true);
    standInBody->SetUseGravity(false);
    standInBody->SetMass(70 * k);
    auto* shape = standIn->AddComponent<zen::CapsuleCollider>();
    shape->SetRadius(0.3f * k);
    shape->SetHeight(height);
    auto* receiver = standIn->AddComponent<zen::MuscleCollisionReceiver>();
    receiver->puppet = puppet;
    receiver->muscleIndex = zen::Puppet::STAND_IN;
    standIn->SetActive(false);
    puppet->standIn = shape;
  }
  // Loose weapon holders hang from the ragdoll's right hand, so a weapon falls with its body.
  if (auto* puppet = puppetObject->GetComponent<zen::Puppet>();
      puppet && puppet->muscleCount() > HumanoidRig::RightForearm) {
    zen::Rigidbody* hand = puppet->muscles()[HumanoidRig::RightForearm].rigidbody.get();
    for (GameObject* h : {holder1, holder2}) {
      auto* joint = h->AddComponent<zen::ConfigurableJoint>();
      for (int axis = 0; axis < 6; ++axis) joint->SetMotion(axis, zen::ConfigurableJointMotion::Locked);
      // Held at the fist, where the hand sits on the forearm.
      joint->SetAutoConfigureConnectedAnchor(false);
      joint->SetConnectedAnchor(hands[1]->localPosition());
      joint->SetConnectedBody(hand);
      joint->SetEnabled(false);
      puppet->props.emplace_back(h->GetComponent<zen::Rigidbody>());
    }
  }

  MeleeEquipment::Equip(root, troop);
  RangedEquipment::Equip(root, troop);
  look->ApplySide(true);
}

void RegisterSoldierTemplates() {
  const TroopRosterData& roster = TroopRosterData::Get();
  RangedEquipment::RegisterTemplates();
  for (const TroopDef& troop : roster.troops)
    zen::Resources::Register(SoldierBuilder::PathOf(troop.name), [troop](GameObject& root) {
      SoldierBuilder::Build(root, troop, TroopRosterData::Get());
    });
}
