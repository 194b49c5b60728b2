/*
 * Builds the close-combat weapons of a soldier from code and attaches them to its skeleton. Equip
 * comes first: it finds the holders and hands, picks the swing, then adds the drawn weapon, its
 * trigger boxes and the behaviours of the troop's kind. Wire follows once the unit exists and
 * fills in the links from weapons and animation events to it. The two meet in the PlayerWeaponView
 * on the root: Equip adds it last, and Wire does nothing for a root without one.
 */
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
#include "battle/player_berserker_view.h"
#include "battle/player_boxing_view.h"
#include "battle/player_magic_stick_view.h"
#include "battle/player_pitchfork_view.h"
#include "battle/player_samurai_view.h"
#include "battle/player_shield_view.h"
#include "battle/player_view.h"
#include "battle/player_weapon_view.h"
#include "battle/shield_view.h"
#include "battle/soldier_animations.h"
#include "battle/stick_shooter_view.h"
#include "battle/weapon_view.h"
#include "core/layers.h"
#include "platform/anim/animator.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/puppet/puppet.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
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

// Builds a mesh at the first request for its key and hands out the same one from then on. A later
// call's builder is not run, so two different shapes must not share a key. The static map holds
// the meshes until the program ends.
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

// The colours come from the mesh builder, so one white material serves all the weapons made here.
std::shared_ptr<zen::Material> WeaponMaterial() {
  static std::shared_ptr<zen::Material> m = zen::Material::Create(Color::White(), "WeaponExtras");
  return m;
}

// The grip lies around the origin and the blade runs up y, so placing the origin in a fist makes
// the weapon look held. The club, pitchfork, katana, axe and stick are laid out along y too.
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
  // Spikes standing well out of the head: the club's hurting part is as wide as they are.
  for (int i = 0; i < 4; ++i) {
    const float a = float(i) * 90.f;
    // Spikes 0 and 2 sit at y 0.8, spikes 1 and 3 at 0.92. The roll of -90 degrees lays the cone's
    // upward axis along x, and the yaw then points it away from the head.
    b.SetColor(Color::Hex(0xe8d5b0))
        .SetTransform(Vec3{0, 0.8f + 0.12f * float(i % 2), 0} + Quat::Euler(0, a, 0) * Vec3{0.17f, 0, 0},
                      Quat::Euler(0, a, -90));
    b.Cone(0.045f, 0.16f, 6);
  }
}

void Pitchfork(MeshBuilder& b) {
  b.SetColor(kWood).SetTransform(Vec3{0, 0.45f, 0});
  b.Cylinder(0.03f, 1.35f, 8);
  b.SetColor(kIron).SetTransform(Vec3{0, 1.13f, 0});
  b.Box({0.32f, 0.04f, 0.04f});
  for (int i = -1; i <= 1; ++i) {
    // The prongs stand at x -0.14, 0 and 0.14, inside the crossbar's half width of 0.16.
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
    // Segments sit 0.27 apart but are 0.28 long, so neighbours overlap and hide the seams. The
    // offset grows with the square of i (0, 0.012, 0.048, 0.108) while the tilt grows by 3 degrees
    // a step, which bends the blade progressively backwards.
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
  // Turned by 90 degrees about x, so the disc's flat face looks along z instead of up. The boss
  // sits on the +z side, which makes that the front.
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

/// A weapon object under `parent` with its mesh, scaled `k` and leaning `tilt`.
GameObject* Model(Transform& parent, const char* name, const std::string& key,
                  const std::function<void(MeshBuilder&)>& build, float k, float tilt = REST_TILT) {
  GameObject* go = GameObject::Create(name, &parent);
  // The figure's scale must be applied once: callers that hang the weapon under a scaled mount
  // pass 1 here, the others pass the troop's scale.
  go->transform().SetLocalScale(Vec3::One() * k);
  go->transform().SetLocalRotation(Quat::Euler(tilt, 0, 0));
  go->AddComponent<zen::MeshRenderer>(Cached(key, build), WeaponMaterial());
  return go;
}

/// An empty mount or pose object: weapons that move between hand and holder keep their own pose
/// at identity, so the figure's scale and the lean live here.
Transform* Mount(Transform& parent, const char* name, const Vec3& at, const Quat& rotation, float k = 1) {
  GameObject* go = GameObject::Create(name, &parent);
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalRotation(rotation);
  go->transform().SetLocalScale(Vec3::One() * k);
  return &go->transform();
}

/// The weapon's hurting part: a trigger box in the weapon's own frame.
template <class Trigger>
Trigger* Arm(GameObject& weapon, const Vec3& center, const Vec3& size) {
  // The box is given before the object's scale, so the same numbers suit any troop: a width of 0.3
  // becomes 0.6 on a figure of scale 2.
  weapon.SetLayer(Layers::SELFWEAPON);
  auto* box = weapon.AddComponent<zen::BoxCollider>();
  box->SetCenter(center);
  box->SetSize(size);
  box->SetTrigger(true);
  return weapon.AddComponent<Trigger>();
}

/// A trigger that is always there for missiles to meet: a weapon's own trigger listens only during
/// its bearer's swing, and a trigger that does not listen is met by nothing.
void Guard(GameObject& weapon, const char* name, int layer, const char* tag, const Vec3& center,
           const Vec3& size) {
  // A child object is needed because an object has a single layer and the weapon's own is taken by
  // its hurting trigger. As a child it also follows the weapon from holder to hand.
  GameObject* go = GameObject::Create(name, &weapon.transform());
  go->SetLayer(layer);
  if (tag) go->SetTag(tag);
  auto* box = go->AddComponent<zen::BoxCollider>();
  box->SetCenter(center);
  box->SetSize(size);
  box->SetTrigger(true);
}

// In the hand the weapon points forward out of the fist; on the holder it leans as the others do.
const Quat kInHand = Quat::Euler(90, 0, 0);
const Quat kOnHolder = Quat::Euler(REST_TILT, 0, 0);

/// A kinematic body on the animated character with a tie that the leap connects to a muscle.
zen::ConfigurableJoint* LeapTie(Transform& character, const char* name, const Vec3& at) {
  GameObject* go = GameObject::Create(name, &character);
  go->transform().SetLocalPosition(at);
  // The joint needs a body on its own object. Being kinematic and free of gravity, this one goes
  // where the character carries it instead of being pulled along by what is tied to it.
  auto* rb = go->AddComponent<zen::Rigidbody>();
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  auto* joint = go->AddComponent<zen::ConfigurableJoint>();
  // Locking the three linear axes holds the two anchor points together.
  joint->SetXMotion(zen::ConfigurableJointMotion::Locked);
  joint->SetYMotion(zen::ConfigurableJointMotion::Locked);
  joint->SetZMotion(zen::ConfigurableJointMotion::Locked);
  // The leap moves the character far faster than a solver tie follows on its own.
  joint->SetProjectionDistance(0.05f);
  // Starts disabled, so the tie holds nothing until it is switched on.
  joint->SetEnabled(false);
  return joint;
}

zen::ParticleSystem* Sparks(Transform& parent, const char* name, const Color& a, const Color& b, float k) {
  GameObject* go = GameObject::Create(name, &parent);
  // The same point as the centre of the burst's hit object in Equip; move both together or the
  // sparks no longer show where the burst hurts.
  go->transform().SetLocalPosition(Vec3{0, 1.0f, 1.6f} * k);
  auto* ps = go->AddComponent<zen::ParticleSystem>();
  // With this and looping off, the effect has to be played from code and runs once. The zero rate
  // below leaves the burst as the source of particles.
  ps->playOnAwake = false;
  ps->looping = false;
  ps->duration = 0.5f;
  ps->rateOverTime = 0;
  ps->bursts = {{0, 40}};
  ps->shape = zen::ParticleShape::Sphere;
  ps->shapeRadius = 0.3f * k;
  ps->startSpeed = {2.5f * k, 5.f * k};
  ps->startLifetime = {0.35f, 0.6f};
  ps->startSize = {0.15f * k, 0.35f * k};
  ps->startColor = a;
  ps->startColor2 = b;
  ps->startColorRandom = true;
  ps->drag = 0.05f;
  ps->sizeOverLifetimeEnd = 0.2f;
  ps->colorOverLifetimeEnabled = true;
  ps->additive = true;
  return ps;
}

}  // namespace

// The names must match the branches in Equip exactly, case included. A kind listed here without a
// branch there would get an attack loop but no weapon.
bool MeleeEquipment::IsMelee(std::string_view kind) {
  return kind == "Sword" || kind == "Club" || kind == "Pitchfork" || kind == "Boxing" || kind == "Shield" ||
         kind == "Katana" || kind == "Berserker" || kind == "MagicStick";
}

// Expects the skeleton paths used below under the root. The holders and the left hand are checked
// before anything is changed, for other kinds of troop nothing happens at all, and a weapon is
// built only after the right hand is found too.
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
  using Style = SoldierAnimations::SwingStyle;
  // Sword, club, pitchfork, katana and berserker share the overhead swing.
  const Style style = kind == "Boxing"       ? Style::Punch
                      : kind == "Shield"     ? Style::ShieldBash
                      : kind == "MagicStick" ? Style::MagicStick
                                             : Style::Overhead;
  // The swing is made for this figure's scale and the place where its holder rests, so it has to
  // be chosen for each troop rather than shared by kind.
  if (weaponAnimator)
    weaponAnimator->SetRuntimeAnimatorController(
        SoldierAnimations::SwingController(k, holder1->localPosition(), style));

  Transform* character = holder1->parent();
  Transform* rightHand = character->Find("Hips/Spine/RightUpperArm/RightForearm/RightHand");
  // Leaving here adds neither a weapon nor an attack loop, so Wire later passes over a root that
  // had no loop before.
  if (!rightHand) {
    zen::Log::Warningf("MeleeEquipment: '%s' has no right hand", root.name().c_str());
    return;
  }

  // Set by the kinds whose own component already is a PlayerWeaponView, the berserker and the
  // boxer. The others get a plain one at the end, so a root does not receive two attack loops.
  PlayerWeaponView* loop = nullptr;
  if (kind == "Sword") {
    // The box reaches from y 0.1 to 1.3, which takes in the blade and leaves out most of the grip.
    Arm<WeaponView>(*Model(*holder2, "Sword", "WeaponSword", Sword, k), {0, 0.7f, 0}, {0.3f, 1.2f, 0.3f});
  } else if (kind == "Club") {
    // The whole spiked head, with the sword trigger's margin around the drawn weapon.
    Arm<WeaponView>(*Model(*holder2, "Club", "WeaponClub", Club, k), {0, 0.75f, 0}, {0.5f, 1.05f, 0.5f});
  } else if (kind == "Pitchfork") {
    // Covers y 0.8 to 1.6, the prongs and the top of the shaft; the lower shaft does not hurt.
    Arm<WeaponView>(*Model(*holder2, "Pitchfork", "WeaponPitchfork", Pitchfork, k), {0, 1.2f, 0},
                    {0.4f, 0.8f, 0.3f});
    root.AddComponent<PlayerPitchforkView>();
  } else if (kind == "Katana") {
    auto* samurai = root.AddComponent<PlayerSamuraiView>();
    // Both mounts carry the scale and the lean, while the katana below has scale 1 and no tilt.
    // Moved from one mount to the other with an identity pose, it therefore keeps its size and
    // sits correctly.
    samurai->holderKatanaTransform = Mount(*holder2, "HolderKatana", {}, kOnHolder, k);
    samurai->rightHandKatanaTransform =
        Mount(*rightHand, "RightHandKatana", Vec3{0, -0.04f, 0} * k, kInHand, k);
    GameObject* katana = Model(*samurai->holderKatanaTransform, "Katana", "WeaponKatana", Katana, 1, 0);
    katana->SetTag("Katana");
    Arm<KatanaView>(*katana, {0, 0.75f, 0}, {0.25f, 1.1f, 0.3f});
    // Same box as the hurting trigger, so missiles are met over the whole area that can strike.
    Guard(*katana, "KatanaGuard", Layers::SHIELD, Layers::KATANA_TAG, {0, 0.75f, 0}, {0.25f, 1.1f, 0.3f});
    samurai->katana = &katana->transform();
  } else if (kind == "Berserker") {
    auto* berserker = root.AddComponent<PlayerBerserkerView>();
    loop = berserker;
    // Both axes ride the swinging holder, one at each hip, so they come down together.
    berserker->rightHolderBerserkerTransform = Mount(*holder2, "RightHolderAxe", {}, kOnHolder, k);
    // Offset to the left by 0.6 times the scale: 0.9 on a figure of scale 1.5.
    berserker->leftHolderBerserkerTransform =
        Mount(*holder2, "LeftHolderAxe", Vec3{-0.6f, 0, 0} * k, kOnHolder, k);
    berserker->rightHandBerserkerTransform =
        Mount(*rightHand, "RightHandAxe", Vec3{0, -0.04f, 0} * k, kInHand, k);
    berserker->leftHandBerserkerTransform =
        Mount(*leftHand, "LeftHandAxe", Vec3{0, -0.04f, 0} * k, kInHand, k);
    // The two axes use one mesh key and so share a mesh, but each has its own trigger and its own
    // mount.
    GameObject* right = Model(*berserker->rightHolderBerserkerTransform, "Axe", "WeaponAxe", Axe, 1, 0);
    GameObject* left = Model(*berserker->leftHolderBerserkerTransform, "LeftAxe", "WeaponAxe", Axe, 1, 0);
    Arm<AxeView>(*right, {0, 0.6f, 0.12f}, {0.3f, 0.5f, 0.5f});
    Arm<AxeView>(*left, {0, 0.6f, 0.12f}, {0.3f, 0.5f, 0.5f});
    berserker->rightBerserker = &right->transform();
    berserker->leftBerserker = &left->transform();
    // Ties at the hips and the feet, on the character's root so the ragdoll's pose never moves them.
    berserker->targetConfigurableJoint = LeapTie(*character, "LeapTieHips", Vec3{0, 0.95f, 0} * k);
    // The feet ties stand 0.1 to either side and 0.08 above the character's origin, before
    // scaling.
    berserker->leftFootJoint = LeapTie(*character, "LeapTieLeftFoot", Vec3{-0.1f, 0.08f, 0} * k);
    berserker->rightFootJoint = LeapTie(*character, "LeapTieRightFoot", Vec3{0.1f, 0.08f, 0} * k);
    // The puppet is optional, and an inactive one is found too. It gets the ties in the order
    // hips, left foot, right foot.
    if (auto* puppet = root.GetComponentInChildren<zen::Puppet>(true))
      for (zen::ConfigurableJoint* tie : {berserker->targetConfigurableJoint.get(),
                                          berserker->leftFootJoint.get(), berserker->rightFootJoint.get()})
        puppet->ties.emplace_back(tie);
  } else if (kind == "Shield") {
    auto* bearer = root.AddComponent<PlayerShieldView>();
    bearer->rightHand = rightHand;
    // The poses here keep scale 1 because the shield itself is built with the troop's scale, the
    // reverse of the katana.
    bearer->holderShieldTransform =
        Mount(*holder1, "HolderShieldPose", Vec3{-0.15f, 0.05f, 0.32f} * k, Quat{});
    bearer->rightHandShieldTransform =
        Mount(*rightHand, "RightHandShieldPose", Vec3{0.08f, -0.02f, 0.1f} * k, Quat::Euler(0, 70, 0));
    GameObject* shield = Model(*holder1, "Shield", "WeaponShield", Shield, k, 0);
    Arm<ShieldView>(*shield, {0, 0, 0.05f}, {0.9f, 0.9f, 0.35f});
    // Shares the centre and face of the hurting box but is thinner, 0.2 deep against 0.35.
    Guard(*shield, "ShieldGuard", Layers::SHIELD, nullptr, {0, 0, 0.05f}, {0.9f, 0.9f, 0.2f});
    bearer->shield = &shield->transform();
    PlayerShieldView::Carry(bearer->shield.get(), holder1, bearer->holderShieldTransform.get());
  } else if (kind == "MagicStick") {
    auto* bearer = root.AddComponent<PlayerMagicStickView>();
    bearer->rightHand = rightHand;
    // Unscaled like the shield's poses, since the stick carries the scale itself.
    bearer->holderShieldTransform = Mount(*holder1, "HolderStickPose", {}, kOnHolder);
    bearer->rightHandShieldTransform =
        Mount(*rightHand, "RightHandStickPose", Vec3{0, -0.04f, 0} * k, kInHand);
    GameObject* stick = Model(*holder1, "Stick", "WeaponStick", Stick, k, 0);
    bearer->stick = &stick->transform();
    PlayerShieldView::Carry(bearer->stick.get(), holder1, bearer->holderShieldTransform.get());
    // The burst: placed at the bearer when it goes off, its hit object live for half a second.
    GameObject* effect = GameObject::Create("MagicBurst", &root.transform());
    // The effect hangs on the root rather than on the stick, so the swing does not drag the burst
    // along.
    bearer->effect = &effect->transform();
    bearer->blue = Sparks(effect->transform(), "BlueSparks", Color::Hex(0x7fe8ff), Color::Hex(0xffffff), k);
    bearer->red = Sparks(effect->transform(), "RedSparks", Color::Hex(0xff7a3d), Color::Hex(0xffe066), k);
    GameObject* hit = GameObject::Create("BurstHit", &effect->transform());
    hit->SetLayer(Layers::SELFWEAPON);
    hit->transform().SetLocalPosition(Vec3{0, 1.0f, 1.6f} * k);
    auto* body = hit->AddComponent<zen::Rigidbody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    auto* ball = hit->AddComponent<zen::SphereCollider>();
    // At scale 1 the ball is centred 1.6 ahead and reaches from 0.3 to 2.9 in front of the bearer.
    ball->SetRadius(1.3f * k);
    ball->SetTrigger(true);
    hit->AddComponent<StickShooterView>();
    // Switched off last, when it is complete. Wire has to include inactive objects in its search
    // to give this trigger its owner.
    hit->SetActive(false);
    bearer->collider = hit;
  } else if (kind == "Boxing") {
    const Color red = Color::Hex(0xe5322d);
    // The right glove alone gets a trigger; the left one is just drawn. The cube of 0.4 leaves a
    // margin of 0.05 around the fist's radius of 0.15.
    Arm<BoxingView>(*Model(
                        *holder2, "Glove", "WeaponGlove", [&](MeshBuilder& b) { Glove(b, red); }, k, 0),
                    {}, {0.4f, 0.4f, 0.4f});
    // Same key as the right glove, so the mesh built there is reused. A glove of another colour
    // would need a key of its own.
    Model(
        *leftHand, "LeftGlove", "WeaponGlove", [&](MeshBuilder& b) { Glove(b, red); }, k, 0);
    loop = root.AddComponent<PlayerBoxingView>();
  }
  if (!loop) loop = root.AddComponent<PlayerWeaponView>();
  // Set for the special loops as well, replacing whatever distance their constructors chose.
  loop->minDistanceToAttack = kind == "Boxing" ? BOXING_DISTANCE : ATTACK_DISTANCE;
}

// Needs Equip to have run on this root and the unit's holder animator to be set; otherwise it
// returns without linking anything.
void MeleeEquipment::Wire(GameObject& root, PlayerView& unit) {
  if (!root.GetComponent<PlayerWeaponView>()) return;
  zen::Animator* weapon = unit.holder1Animator.get();
  if (!weapon) return;
  // An event receiver already on the animator is kept together with its owner; a new one is given
  // this unit.
  PlayerAnimEvent* events = weapon->gameObject().GetComponent<PlayerAnimEvent>();
  if (!events) {
    events = weapon->gameObject().AddComponent<PlayerAnimEvent>();
    events->playerView = &unit;
  }
  // A receiver the unit already has stays in place, which is why the loop below may have two
  // different ones to fill.
  if (!unit.playerAnimEvent) unit.playerAnimEvent = events;
  // The kind events of either animator reach the kind component of the unit.
  for (PlayerAnimEvent* receiver : {events, unit.playerAnimEvent.get()}) {
    if (!receiver) continue;
    // Equip adds at most one of these four components, so the links to the other kinds come out
    // empty. When both receivers are the same object, it is simply written twice with the same
    // values.
    receiver->playerSamuraiView = root.GetComponent<PlayerSamuraiView>();
    receiver->playerBerserkerView = root.GetComponent<PlayerBerserkerView>();
    receiver->playerShieldView = root.GetComponent<PlayerShieldView>();
    receiver->playerMagicStickView = root.GetComponent<PlayerMagicStickView>();
  }
  // Weapons owned from the template on, the burst's hit object too while it waits inactive.
  for (WeaponTrigger* w : root.GetComponentsInChildren<WeaponTrigger>(true))
    if (!w->playerView) w->playerView = &unit;
  // The kind components are handed this unit unconditionally, unlike the weapons above, which keep
  // an owner they already have.
  if (auto* k = root.GetComponent<PlayerSamuraiView>()) k->playerView = &unit;
  if (auto* k = root.GetComponent<PlayerShieldView>()) k->playerView = &unit;
  if (auto* k = root.GetComponent<PlayerMagicStickView>()) k->playerView = &unit;
}
