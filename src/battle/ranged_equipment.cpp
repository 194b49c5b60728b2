/*
 * Builds the gear of the shooting, throwing, charging and bomb-carrying soldiers in code: meshes,
 * missile templates, mounts and effects. RegisterTemplates has to run first, since the equip
 * functions load missiles by path. Equip then hangs the gear for the troop's kind on the rig and
 * picks the body's animator controller. Wire comes last: it looks up the components Equip added
 * and links them with the unit and with the receivers of animation events, so that a clip's
 * release event reaches the right thrower. Meshes are cached by key and share one material.
 */
#include "battle/ranged_equipment.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "battle/air_target.h"
#include "battle/arrow_collider_view.h"
#include "battle/arrow_view.h"
#include "battle/kinematic_velocity.h"
#include "battle/player_anim_event.h"
#include "battle/player_archer_view.h"
#include "battle/player_boar_rider_view.h"
#include "battle/player_bomb_carrier_view.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/player_spear_view.h"
#include "battle/player_stoner_view.h"
#include "battle/player_view.h"
#include "battle/projectile_pool.h"
#include "battle/ranged_animations.h"
#include "battle/soldier_animations.h"
#include "battle/spear_view.h"
#include "battle/stone_view.h"
#include "battle/stuck_missile_look.h"
#include "core/layers.h"
#include "levels/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/synth_clips.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/puppet/puppet.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/trail_renderer.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/transform.h"
#include "util/particle_effect.h"

using zen::Color;
using zen::GameObject;
using zen::MeshBuilder;
using zen::Quat;
using zen::Transform;
using zen::Vec3;

namespace {

using FloatPair = std::pair<float, float>;

constexpr Color kWood = Color::Hex(0x9a6a3c);
constexpr Color kDarkWood = Color::Hex(0x6b4226);
constexpr Color kIron = Color::Hex(0x8b929c);
constexpr Color kString = Color::Hex(0xf4efe2);
constexpr Color kFeather = Color::Hex(0xffffff);

// `build` runs for the first request of a key; later ones get the stored mesh whatever they pass.
// The key must therefore name everything the shape or colour depends on, which is why bows and
// staffs add the troop's name.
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

std::shared_ptr<zen::Material> GearMaterial() {
  // White and shared by all gear, as the colours are set in the meshes through SetColor. Tinting
  // this material would tint every piece.
  static std::shared_ptr<zen::Material> m = zen::Material::Create(Color::White(), "RangedGear");
  return m;
}

// Makes a new child object each time, while mesh and material are shared. The caller sets its
// local position, rotation and scale.
GameObject* Model(Transform* parent, const char* name, const std::string& key,
                  const std::function<void(MeshBuilder&)>& build) {
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<zen::MeshRenderer>(Cached(key, build), GearMaterial());
  return go;
}

// An empty child that marks a mount. `at` is in the parent's space, so under a parent that is
// already scaled it must not be scaled again.
Transform* Point(Transform& parent, const char* name, const Vec3& at, const Quat& r = {}) {
  GameObject* go = GameObject::Create(name, &parent);
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalRotation(r);
  return &go->transform();
}

// ---- Meshes (1.8 m figure; +z is forward, +y up) ------------------------------------------------

// Half height of the bow and how far its limbs bow forward.
constexpr float kBowHalf = 0.62f, kBowBulge = 0.2f, kStringZ = -0.02f;

void Bow(MeshBuilder& b, const Color& accent) {
  constexpr int kSegments = 9;
  for (int i = 0; i < kSegments; ++i) {
    // The limbs follow a parabola: `a` runs from -1 to 1 along the height, and the forward bulge
    // is 0.2 * (1 - a * a), zero at the tips. The odd number of segments leaves one in the middle,
    // index 4, for the thicker coloured grip.
    const float a0 = -1 + 2 * float(i) / kSegments, a1 = -1 + 2 * float(i + 1) / kSegments;
    const Vec3 p0{0, kBowHalf * a0, kBowBulge * (1 - a0 * a0)},
        p1{0, kBowHalf * a1, kBowBulge * (1 - a1 * a1)};
    const Vec3 mid = (p0 + p1) * 0.5f, d = p1 - p0;
    b.SetColor(i == kSegments / 2 ? accent : kWood)
        .SetTransform(mid, Quat::FromToRotation(Vec3::Up(), d.Normalized()));
    // Slightly longer than the gap between its two points, so neighbouring pieces overlap and the
    // bend shows no cracks.
    b.Capsule(i == kSegments / 2 ? 0.04f : 0.028f, d.Length() + 0.03f, 8, 2);
  }
  for (float s : {-1.f, 1.f}) {
    b.SetColor(kDarkWood).SetTransform(Vec3{0, s * kBowHalf, kStringZ * 0.5f});
    b.Sphere(0.035f, 8, 6);
  }
}

void Arrow(MeshBuilder& b, const Color& fletch, bool balloon) {
  // A cylinder stands along y; the 90 degree turn lays it along z, the direction of flight.
  // Centred at 0.42 with length 0.84, the shaft starts at the origin, so the arrow's tail is its
  // pivot.
  b.SetColor(kWood).SetTransform(Vec3{0, 0, 0.42f}, Quat::Euler(90, 0, 0));
  b.Cylinder(0.014f, 0.84f, 6);
  b.SetColor(balloon ? Color::Hex(0xff6fb5) : kIron).SetTransform(Vec3{0, 0, 0.9f}, Quat::Euler(90, 0, 0));
  b.Cone(0.04f, 0.13f, 6);
  for (int i = 0; i < 3; ++i)
    b.SetColor(fletch).SetTransform(Vec3{0, 0, 0.07f}, Quat::Euler(0, 0, 120.f * float(i)));
  for (int i = 0; i < 3; ++i) {
    // The offset of 0.03 is turned in steps of 120 degrees, which spreads the three feathers
    // evenly round the shaft.
    b.SetColor(fletch).SetTransform(Quat::Euler(0, 0, 120.f * float(i)) * Vec3{0, 0.03f, 0} +
                                    Vec3{0, 0, 0.08f});
    b.Box({0.008f, 0.05f, 0.14f});
  }
}

void Balloon(MeshBuilder& b) {
  // The origin is the lower end of the string, which reaches from 0 to 2.1. Above it come the knot
  // at 2.18 and the body, whose lowest point is 3.2 - 0.9 * 1.18, about 2.14.
  b.SetColor(Color::Hex(0xff4d8d)).SetTransform(Vec3{0, 3.2f, 0}, {}, {1, 1.18f, 1});
  b.Sphere(0.9f, 16, 12);
  b.SetColor(Color::Hex(0xff9cc2)).SetTransform(Vec3{-0.3f, 3.55f, 0.55f}, {}, {1, 1.3f, 1});
  b.Sphere(0.18f, 8, 6);  // shine
  b.SetColor(Color::Hex(0xd93a74)).SetTransform(Vec3{0, 2.18f, 0});
  b.Cone(0.12f, 0.16f, 8);
  b.SetColor(kString).SetTransform(Vec3{0, 1.05f, 0});
  b.Cylinder(0.012f, 2.1f, 4);
}

void Spear(MeshBuilder& b, const Color& accent) {
  // The shaft reaches from -0.6 to 1.1 along z, with the origin just ahead of the grip wrap.
  // BuildSpear's collider is placed by these numbers.
  b.SetColor(kWood).SetTransform(Vec3{0, 0, 0.25f}, Quat::Euler(90, 0, 0));
  b.Cylinder(0.022f, 1.7f, 8);
  b.SetColor(accent).SetTransform(Vec3{0, 0, -0.45f}, Quat::Euler(90, 0, 0));
  b.Cylinder(0.03f, 0.18f, 8);  // grip wrap
  // Four sides, squashed to 0.35 on one axis, turn the cone into a flat blade.
  b.SetColor(kIron).SetTransform(Vec3{0, 0, 1.2f}, Quat::Euler(90, 45, 0), {1, 1, 0.35f});
  b.Cone(0.07f, 0.26f, 4);
}

void Stone(MeshBuilder& b) {
  b.SetColor(Color::Hex(0x8c8a86)).SetTransform(Vec3{}, Quat::Euler(20, 30, 10), {1.1f, 0.85f, 1});
  b.Sphere(0.16f, 9, 6);
  b.SetColor(Color::Hex(0x6f6d69)).SetTransform(Vec3{0.07f, 0.05f, 0.05f});
  b.Sphere(0.09f, 7, 5);
}

void Flask(MeshBuilder& b, const Color& glass) {
  b.SetColor(glass).SetTransform(Vec3{0, 0, 0});
  b.Sphere(0.13f, 12, 8);
  b.SetColor(glass).SetTransform(Vec3{0, 0.14f, 0});
  b.Cylinder(0.045f, 0.1f, 8);
  b.SetColor(Color::Hex(0xb07a47)).SetTransform(Vec3{0, 0.21f, 0});
  b.Cylinder(0.05f, 0.05f, 8);  // cork
}

void Staff(MeshBuilder& b, const Color& gem) {
  b.SetColor(kDarkWood).SetTransform(Vec3{0, 0.2f, 0});
  b.Cylinder(0.03f, 1.6f, 8);
  b.SetColor(gem).SetTransform(Vec3{0, 1.08f, 0});
  b.Sphere(0.1f, 10, 8);
  b.SetColor(Color::Hex(0xffd84d)).SetTransform(Vec3{0, 0.98f, 0});
  b.Torus(0.07f, 0.02f, 12, 6);
}

constexpr Color kBoarHide = Color::Hex(0x5e3d2b);
constexpr Color kBoarDark = Color::Hex(0x3e271b);

void BoarTorso(MeshBuilder& b) {
  // The origin is the middle of the trunk, which the boar's clips move and tilt. Unit spheres are
  // stretched, so the scale gives the half sizes directly: 0.4 wide, 0.36 high, 0.72 long.
  b.SetColor(kBoarHide).SetTransform(Vec3{0, 0, 0}, {}, {0.4f, 0.36f, 0.72f});
  b.Sphere(1, 16, 10);
  b.SetColor(kBoarDark).SetTransform(Vec3{0, 0.3f, -0.05f}, {}, {0.12f, 0.12f, 0.6f});
  b.Sphere(1, 10, 6);  // the bristly ridge
  b.SetColor(kBoarHide).SetTransform(Vec3{0, 0.06f, 0.72f}, {}, {0.27f, 0.26f, 0.3f});
  b.Sphere(1, 14, 10);  // head
  b.SetColor(Color::Hex(0xd98c7a)).SetTransform(Vec3{0, 0.0f, 1.0f}, Quat::Euler(90, 0, 0));
  b.Cylinder(0.1f, 0.12f, 12);  // snout
  for (float s : {-1.f, 1.f}) {
    b.SetColor(Color::Hex(0xfff6e0)).SetTransform(Vec3{s * 0.1f, -0.02f, 0.98f}, Quat::Euler(-60, 0, s * 20));
    b.Cone(0.03f, 0.16f, 6);  // tusks
    b.SetColor(kBoarDark).SetTransform(Vec3{s * 0.16f, 0.25f, 0.68f}, Quat::Euler(-20, 0, s * -30));
    b.Cone(0.07f, 0.14f, 6);  // ears
    b.SetColor(Color::Hex(0x111111)).SetTransform(Vec3{s * 0.13f, 0.13f, 0.92f});
    b.Sphere(0.03f, 6, 4);  // eyes
  }
  b.SetColor(kBoarDark).SetTransform(Vec3{0, 0.1f, -0.74f}, Quat::Euler(-40, 0, 0));
  b.Cylinder(0.025f, 0.22f, 6);  // tail
}

void BoarLeg(MeshBuilder& b) {
  // The origin is the hip, so the run clip's rotation swings the whole leg from there. The hoof
  // ends at -0.43; with the body at 0.55 and the hip 0.12 below its centre, it just touches the
  // ground.
  b.SetColor(kBoarHide).SetTransform(Vec3{0, -0.18f, 0});
  b.Capsule(0.08f, 0.42f, 8, 2);
  b.SetColor(kBoarDark).SetTransform(Vec3{0, -0.4f, 0.01f});
  b.Cylinder(0.07f, 0.06f, 8);  // hoof
}

void Bomb(MeshBuilder& b) {
  b.SetColor(Color::Hex(0x23232b)).SetTransform(Vec3{});
  b.Sphere(0.26f, 16, 12);
  b.SetColor(Color::Hex(0x55555f)).SetTransform(Vec3{-0.09f, 0.12f, 0.15f});
  b.Sphere(0.06f, 8, 6);  // shine
  b.SetColor(Color::Hex(0x8b929c)).SetTransform(Vec3{0, 0.26f, 0});
  b.Cylinder(0.08f, 0.07f, 10);
  // The tilt of -25 degrees puts the fuse's upper end near (0.06, 0.43); the spark made in
  // EquipBomb sits there and must move with it.
  b.SetColor(Color::Hex(0xe8d5b0)).SetTransform(Vec3{0.03f, 0.36f, 0}, Quat::Euler(0, 0, -25));
  b.Cylinder(0.015f, 0.16f, 6);  // fuse
}

void Club(MeshBuilder& b) {
  b.SetColor(kDarkWood).SetTransform(Vec3{0, 0.25f, 0});
  b.Cylinder(0.035f, 0.6f, 8);
  b.SetColor(kWood).SetTransform(Vec3{0, 0.62f, 0});
  b.Capsule(0.09f, 0.35f, 10, 3);
}

// Sets up one burst of `count` particles at time 0 that neither loops nor starts by itself. Each
// particle gets a random colour from `a` and `b`. For a steady stream, callers pass a count of 0,
// then set looping and a rate and clear the burst.
zen::ParticleSystem* Burst(Transform& parent, const char* name, int count, float radius, FloatPair speed,
                           FloatPair size, FloatPair life, const Color& a, const Color& b, bool additive) {
  GameObject* go = GameObject::Create(name, &parent);
  auto* ps = go->AddComponent<zen::ParticleSystem>();
  ps->playOnAwake = false;
  ps->looping = false;
  ps->duration = 0.5f;
  ps->rateOverTime = 0;
  ps->bursts = {{0, count}};
  ps->shape = zen::ParticleShape::Sphere;
  ps->shapeRadius = radius;
  ps->startSpeed = {speed.first, speed.second};
  ps->startLifetime = {life.first, life.second};
  ps->startSize = {size.first, size.second};
  ps->startColor = a;
  ps->startColor2 = b;
  ps->startColorRandom = true;
  ps->drag = 2;
  ps->sizeOverLifetimeEnd = 1.6f;
  ps->colorOverLifetimeEnabled = true;
  ps->additive = additive;
  // The cap follows `count`, so a caller that turns the burst into a stream has to set its own.
  ps->maxParticles = count + 10;
  return ps;
}

// ---- Missile templates ---------------------------------------------------------------------------

/// A kinematic missile body on `layer` with its pool return.
zen::Rigidbody* MissileBody(GameObject& root, int layer, float mass) {
  root.SetLayer(layer);
  auto* rb = root.AddComponent<zen::Rigidbody>();
  // Kinematic and without gravity from the start, so a missile in the hand follows its mount
  // instead of falling.
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  rb->SetMass(mass);
  // Put on here, so each missile built through this function can find its way back to the pool.
  root.AddComponent<PoolReturn>();
  return rb;
}

void BuildArrow(GameObject& root, bool balloon) {
  MissileBody(root, Layers::ARROW, 1);
  auto* box = root.AddComponent<zen::BoxCollider>();
  // Covers z from 0.475 to 0.925, the front half with the head; the feathers cannot touch
  // anything. As a trigger it reports contact without pushing.
  box->SetCenter({0, 0, 0.7f});
  box->SetSize({0.1f, 0.1f, 0.45f});
  box->SetTrigger(true);
  root.AddComponent<KinematicVelocity>();
  auto* trail = root.AddComponent<zen::TrailRenderer>();
  trail->time = 0.3f;
  trail->startWidth = 0.09f;
  trail->minVertexDistance = 0.15f;
  // Off in the template, so an arrow in the hand or on the string draws no trail.
  trail->SetEnabled(false);
  GameObject* mesh =
      Model(&root.transform(), "ArrowMesh", balloon ? "BalloonArrow" : "Arrow",
            [&](MeshBuilder& b) { Arrow(b, balloon ? Color::Hex(0xffe45c) : kFeather, balloon); });
  root.AddComponent<StuckMissileLook>()->mesh = mesh;
  auto* arrow = root.AddComponent<ArrowColliderView>();
  arrow->isBalloonArrow = balloon;
  // The balloon arrow also carries the template of the balloon; the plain arrow leaves the field
  // unset.
  if (balloon) arrow->ballonObjPrefab = zen::Resources::Load(RangedEquipment::BALLOON_PATH);
}

void BuildSpear(GameObject& root) {
  MissileBody(root, Layers::ARROW, 0.23f);
  auto* box = root.AddComponent<zen::BoxCollider>();
  // Spans z from 0.75 to 1.25, the end of the shaft and most of the blade, so that the point is
  // what strikes.
  box->SetCenter({0, 0, 1.0f});
  box->SetSize({0.12f, 0.12f, 0.5f});
  box->SetTrigger(true);
  GameObject* mesh =
      Model(&root.transform(), "SpearMesh", "Spear", [](MeshBuilder& b) { Spear(b, Color::Hex(0xf2b33d)); });
  root.AddComponent<StuckMissileLook>()->mesh = mesh;
  root.AddComponent<SpearView>();
}

void BuildStone(GameObject& root) {
  MissileBody(root, Layers::ARROW, StoneView::MASS);
  auto* ball = root.AddComponent<zen::SphereCollider>();
  // Close to the mesh, whose longest half axis is 0.16 * 1.1 = 0.176. The mass comes from
  // StoneView, which keeps the body in step with the constant used there.
  ball->SetRadius(0.17f);
  ball->SetTrigger(true);
  Model(&root.transform(), "StoneMesh", "Stone", Stone);
  root.AddComponent<StoneView>();
}

void BuildFlask(GameObject& root) {
  // Flasks have a layer of their own, while arrows, spears and stones share ARROW, so collisions
  // can be told apart by layer.
  MissileBody(root, Layers::POISON, 1);
  auto* box = root.AddComponent<zen::BoxCollider>();
  box->SetSize({0.3f, 0.34f, 0.3f});
  box->SetCenter({0, 0.05f, 0});
  box->SetTrigger(true);
  Model(&root.transform(), "FlaskMesh", "Flask", [](MeshBuilder& b) { Flask(b, Color::Hex(0x7dff4a)); });
  root.AddComponent<PoisonView>();
}

/// The poison cloud: a green burst that switches itself off when it is over.
void BuildPoisonBlast(GameObject& root) {
  auto* ps = root.AddComponent<zen::ParticleSystem>();
  ps->playOnAwake = false;
  ps->looping = false;
  ps->duration = 0.6f;
  ps->rateOverTime = 0;
  ps->bursts = {{0, 60}};
  ps->shape = zen::ParticleShape::Sphere;
  ps->shapeRadius = 0.4f;
  ps->startSpeed = {1.5f, 4.f};
  // Particles outlive the emission: those born at time 0 last up to 0.9 s, longer than the
  // duration of 0.6 s.
  ps->startLifetime = {0.5f, 0.9f};
  ps->startSize = {0.35f, 0.8f};
  ps->startColor = Color::Hex(0x8cff3a);
  ps->startColor2 = Color::Hex(0x3f9e2a);
  ps->startColorRandom = true;
  // Negative, so the cloud drifts upwards while the drag slows its spread.
  ps->gravityModifier = -0.2f;
  ps->drag = 1.5f;
  ps->sizeOverLifetimeEnd = 1.8f;
  ps->colorOverLifetimeEnabled = true;
  root.AddComponent<ParticleEffect>();
}

void BuildBalloon(GameObject& root) {
  Model(&root.transform(), "BalloonMesh", "Balloon", Balloon);
  root.AddComponent<BalloonView>();
}

// ---- Kinds ---------------------------------------------------------------------------------------

struct Rig {
  // Pointers into the soldier's own hierarchy, not owned. Equip fills the struct after checking
  // them, so the equip functions use them without null tests.
  Transform* character;
  Transform* leftHand;
  Transform* rightHand;
  zen::Animator* body;
};

void EquipBow(GameObject& root, const TroopDef& troop, const Rig& rig, bool balloon) {
  const float k = troop.scale;
  // The bow in the left fist, limbs up and down, bulging forward when the arm points forward.
  GameObject* bow =
      Model(rig.leftHand, "Bow", "Bow_" + troop.name, [&](MeshBuilder& b) { Bow(b, troop.secondary); });
  bow->transform().SetLocalPosition(Vec3{0, -0.03f, 0} * k);
  // The hand's own axes hang downwards, so the bow is laid over by 90 degrees. With the aiming arm
  // pitched to -88 the two nearly cancel, and the bow stands upright with its bulge to the front.
  bow->transform().SetLocalRotation(Quat::Euler(90, 0, 0));
  bow->transform().SetLocalScale(Vec3::One() * k);
  auto* view = bow->AddComponent<ArrowView>();
  // The three points of the string from top to bottom, in the order of the line's positions. They
  // use unscaled mesh units because the bow's object carries the scale `k`.
  view->lineTransforms[0] = Point(bow->transform(), "StringTop", {0, kBowHalf, kStringZ});
  view->lineTransforms[1] = Point(bow->transform(), "StringRest", {0, 0, kStringZ});
  view->lineTransforms[2] = Point(bow->transform(), "StringBottom", {0, -kBowHalf, kStringZ});
  view->arrowHolder = Point(bow->transform(), "ArrowHolder", {0.03f, 0.0f, kStringZ});
  view->rightHandTransform = rig.rightHand;
  auto* line = bow->AddComponent<zen::LineRenderer>();
  line->SetPositionCount(3);
  // The width is multiplied by `k` here, unlike the points, which get it from their parent.
  line->startWidth = line->endWidth = 0.02f * k;
  line->SetColors(kString, kString);
  view->lineRenderer = line;
  view->arrowPrefab =
      zen::Resources::Load(balloon ? RangedEquipment::BALLOON_ARROW_PATH : RangedEquipment::ARROW_PATH);
  // The bow keeps the default reach of its aim; stone and poison throwers, which use the same
  // component, replace it with that of their missile.
  root.AddComponent<PlayerArcherView>();
}

void EquipSpear(GameObject& root, const TroopDef& troop, const Rig& rig) {
  const float k = troop.scale;
  auto* thrower = root.AddComponent<PlayerSpearView>();
  // Taken from the missile's own constant, so the distance at which the soldier aims and the range
  // of the spear cannot drift apart.
  thrower->aim.reach = SpearView::REACH;
  // Held over the right shoulder, pitched up for the throw, turning with the body.
  thrower->rightSpawnPoint =
      Point(*rig.character, "SpearMount", Vec3{0.28f, 1.72f, -0.25f} * k, Quat::Euler(-5, 0, 0));
  thrower->sparPrefab = zen::Resources::Load(RangedEquipment::SPEAR_PATH);
}

void EquipStone(GameObject& root, const Rig& rig) {
  // A stone thrower needs two components: this one, shared with the bowmen, gets the reach, and
  // PlayerStonerView holds the stone's mount and template. The poison thrower is put together the
  // same way.
  root.AddComponent<PlayerArcherView>()->aim.reach = StoneView::REACH;
  auto* thrower = root.AddComponent<PlayerStonerView>();
  thrower->spawnPoint = Point(*rig.rightHand, "StoneMount", {0, -0.08f, 0.04f});
  thrower->prefab = zen::Resources::Load(RangedEquipment::STONE_PATH);
}

void EquipPoison(GameObject& root, const Rig& rig) {
  root.AddComponent<PlayerArcherView>()->aim.reach = ThrownMissile::REACH;
  auto* thrower = root.AddComponent<PlayerPoisonView>();
  // One mount per hand, as the poison clip throws from the left and then from the right.
  thrower->leftSpawnPoint = Point(*rig.leftHand, "LeftFlaskMount", {0, -0.1f, 0.03f});
  thrower->rightSpawnPoint = Point(*rig.rightHand, "RightFlaskMount", {0, -0.1f, 0.03f});
  thrower->prefab = zen::Resources::Load(PlayerController::POISON_PATH);
}

void EquipSorcerer(GameObject& root, const TroopDef& troop, const Rig& rig) {
  auto* mage = root.AddComponent<PlayerSorcererView>();
  mage->spawnPoint = Point(*rig.rightHand, "FlaskMount", {0, -0.1f, 0.03f});
  // The same flask template as the poison thrower's, so a change to BuildFlask affects both kinds.
  mage->flaskPrefab = zen::Resources::Load(PlayerController::POISON_PATH);
  GameObject* staff =
      Model(rig.leftHand, "Staff", "Staff_" + troop.name, [&](MeshBuilder& b) { Staff(b, troop.accent); });
  // The mesh is built for scale 1 and cached per troop name; size and the turn along the hand are
  // set on the object.
  staff->transform().SetLocalScale(Vec3::One() * troop.scale);
  staff->transform().SetLocalRotation(Quat::Euler(90, 0, 0));
}

void EquipBoarRider(GameObject& root, const TroopDef& troop, const Rig& rig) {
  const float k = troop.scale;
  auto* rider = root.AddComponent<PlayerBoarRiderView>();
  // A child of the character, so it moves and turns with the rider. The scale on this object
  // applies to body, legs, collider and dust alike, so the numbers below are for scale 1.
  GameObject* boar = GameObject::Create("Boar", rig.character);
  boar->transform().SetLocalScale(Vec3::One() * k);
  GameObject* torso = Model(&boar->transform(), "BoarBody", "BoarTorso", BoarTorso);
  // The same height at which the idle clip starts, so nothing jumps when the animator takes over.
  torso->transform().SetLocalPosition({0, 0.55f, 0});
  // In the order of `names`: front left, front right, back left, back right. The names are also
  // the animation paths in BoarController, where a changed name would leave a leg stiff.
  const Vec3 hips[] = {
      {-0.22f, -0.12f, 0.42f}, {0.22f, -0.12f, 0.42f}, {-0.22f, -0.12f, -0.42f}, {0.22f, -0.12f, -0.42f}};
  const char* names[] = {"LegFL", "LegFR", "LegBL", "LegBR"};
  for (int i = 0; i < 4; ++i)
    Model(&torso->transform(), names[i], "BoarLeg", BoarLeg)->transform().SetLocalPosition(hips[i]);
  auto* anim = boar->AddComponent<zen::Animator>(RangedAnimations::BoarController());
  // Sits beside the animator whose strike clip fires the boar's events, and passes them to the
  // rider's component on the root.
  auto* events = boar->AddComponent<AnimationEvents>();
  events->riderView = rider;
  // The boar's touch: a trigger round its head and shoulders, on a kinematic body of its own.
  auto* rb = boar->AddComponent<zen::Rigidbody>();
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  boar->SetLayer(Layers::SELFWEAPON);
  auto* touch = boar->AddComponent<zen::BoxCollider>();
  // Reaches from 0.3 to 1.1 in front of the boar's centre and from 0.2 to 1.0 in height.
  touch->SetCenter({0, 0.6f, 0.7f});
  touch->SetSize({0.9f, 0.8f, 0.8f});
  touch->SetTrigger(true);
  auto* strike = boar->AddComponent<BoarRiderView>();
  strike->playerBoarRiderView = rider;
  zen::ParticleSystem* dust =
      Burst(boar->transform(), "BoarDust", 0, 0.4f, {0.5f, 1.5f}, {0.25f, 0.5f}, {0.4f, 0.7f},
            Color::Hex(0xc8a97e, 0.8f), Color::Hex(0x9c8466, 0.6f), false);
  dust->transform().SetLocalPosition({0, 0.05f, -0.5f});
  // From a burst to a stream: 28 particles a second living at most 0.7 s make about 20 at once,
  // well under the cap of 40. It does not start by itself; the rider's component gets it below.
  dust->looping = true;
  dust->rateOverTime = 28;
  dust->bursts.clear();
  dust->maxParticles = 40;
  rider->boar = boar;
  rider->boarAnim = anim;
  rider->boarRiderView = strike;
  rider->boarRunParticke = dust;
  // The rider sits high: its weapon rides with it, and swings from there.
  if (Transform* holder1 = rig.character->Find("Holder1")) {
    // Raised by the same amount as the hips in the riding pose. This must come before the swing
    // controller is made, because that takes the holder's position as the rest point of its swing.
    holder1->SetLocalPosition(holder1->localPosition() + Vec3{0, RangedAnimations::SEAT_HEIGHT * k, 0});
    if (Transform* holder2 = holder1->Find("Holder2")) {
      GameObject* club = Model(holder2, "RiderClub", "RiderClub", Club);
      club->transform().SetLocalScale(Vec3::One() * k);
      club->transform().SetLocalRotation(Quat::Euler(55, 0, 0));
      rider->holderList.emplace_back(club);
    }
    if (auto* weapon = holder1->gameObject().GetComponent<zen::Animator>())
      weapon->SetRuntimeAnimatorController(SoldierAnimations::SwingController(k, holder1->localPosition()));
  }
}

void EquipBomb(GameObject& root, const TroopDef& troop, const Rig& rig) {
  const float k = troop.scale;
  // Added before the holders are looked up, so a rig without them still has the component but no
  // bomb. Wire allows for this by testing `carrierBomb`.
  auto* carrier = root.AddComponent<PlayerBombCarrierView>();
  Transform* holder1 = rig.character->Find("Holder1");
  Transform* holder2 = holder1 ? holder1->Find("Holder2") : nullptr;
  if (!holder2) return;
  // Two mounts on the weapon holder, one for carrying and one for striking. The bomb starts as a
  // child of the carrying one, and Wire gives both to the event receivers.
  carrier->playerBombStickCarrierOnIdle = Point(*holder2, "BombIdleMount", Vec3{0, 0.05f, 0.12f} * k);
  carrier->playerBombStickCarrierOnHit = Point(*holder2, "BombHitMount", Vec3{0, 0.25f, 0.2f} * k);
  GameObject* bomb = Model(carrier->playerBombStickCarrierOnIdle.get(), "Bomb", "Bomb", Bomb);
  bomb->transform().SetLocalScale(Vec3::One() * k);
  carrier->carrierBomb = bomb;
  zen::ParticleSystem* spark = Burst(bomb->transform(), "FuseSpark", 0, 0.02f, {0.6f, 1.6f}, {0.05f, 0.12f},
                                     {0.15f, 0.35f}, Color::Hex(0xffe066), Color::Hex(0xff7a1a), true);
  // At the tip of the tilted fuse. As a child of the bomb, the spark follows it between the mounts
  // and shares its scale.
  spark->transform().SetLocalPosition({0.07f, 0.44f, 0});
  spark->looping = true;
  // Unlike the other effects here, this one burns from the start. At 30 a second and at most 0.35
  // s of life, about 10 sparks exist at once.
  spark->playOnAwake = true;
  spark->rateOverTime = 30;
  spark->bursts.clear();
  spark->maxParticles = 30;
  carrier->carrierBombParticle = spark;
  auto* blast = bomb->AddComponent<BombCarrierView>();
  // Fire, smoke and sound hang under one object, a child of the bomb, so the blast happens where
  // the bomb is.
  GameObject* fx = GameObject::Create("Blast", &bomb->transform());
  zen::ParticleSystem* fire = Burst(fx->transform(), "BlastFire", 140, 0.5f, {4, 10}, {0.5f, 1.3f},
                                    {0.35f, 0.8f}, Color::Hex(0xffd23d), Color::Hex(0xff4a1a), true);
  Burst(fx->transform(), "BlastSmoke", 60, 0.8f, {1.5f, 4}, {0.9f, 1.8f}, {0.8f, 1.6f},
        Color::Hex(0x4a4a4a, 0.8f), Color::Hex(0x2b2b2b, 0.7f), false);
  fire->startSize = {0.6f, 1.5f};
  blast->bombBlastParticle = fire;
  auto* source = fx->AddComponent<zen::AudioSource>();
  source->clip = zen::SynthClips::Explosion();
  // Fully positional, so the bang depends on the listener's distance.
  source->spatialBlend = 1;
  source->minDistance = 10;
  source->maxDistance = 120;
  blast->blastSound = source;
  // Replaces the weapon's usual swing with the bomb's overhead one, whose events ready the bomb,
  // strike and put it back. The holder's present position becomes the rest point.
  if (holder1)
    if (auto* weapon = holder1->gameObject().GetComponent<zen::Animator>())
      weapon->SetRuntimeAnimatorController(RangedAnimations::BombController(k, holder1->localPosition()));
}

/// The anchor a lifted body hangs from, on the unit's root so the body's motion never moves it.
void EquipAirTarget(GameObject& root) {
  GameObject* anchor = GameObject::Create("AirAnchor", &root.transform());
  auto* rb = anchor->AddComponent<zen::Rigidbody>();
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  auto* joint = anchor->AddComponent<zen::ConfigurableJoint>();
  // With the three linear axes locked, a body tied to the joint is held at the anchor but may
  // still turn about it.
  joint->SetXMotion(zen::ConfigurableJointMotion::Locked);
  joint->SetYMotion(zen::ConfigurableJointMotion::Locked);
  joint->SetZMotion(zen::ConfigurableJointMotion::Locked);
  joint->SetProjectionDistance(0.05f);
  // Off until needed, as an active joint would hold the body at the anchor from the start.
  joint->SetEnabled(false);
  auto* air = root.AddComponent<AirTarget>();
  air->targetTransform = &anchor->transform();
  air->targetConfigurableJoint = joint;
  // Tells the puppet about the joint, inactive puppets included. A unit without a puppet simply
  // skips this.
  if (auto* puppet = root.GetComponentInChildren<zen::Puppet>(true)) puppet->ties.emplace_back(joint);
}

}  // namespace

// Has to name the same kinds as the chain in Equip. A kind added there but not here never gets its
// gear, because Equip returns before reaching the chain.
bool RangedEquipment::IsRanged(std::string_view kind) {
  return kind == "Bow" || kind == "BalloonBow" || kind == "Spear" || kind == "Stone" || kind == "Poison" ||
         kind == "Sorcerer" || kind == "BoarRider" || kind == "Bomb";
}

void RangedEquipment::RegisterTemplates() {
  // The arrow's path stands for the whole set, which is registered together, so repeated calls do
  // nothing.
  if (zen::Resources::IsRegistered(ARROW_PATH)) return;
  zen::Resources::Register(ARROW_PATH, [](GameObject& root) { BuildArrow(root, false); });
  zen::Resources::Register(BALLOON_ARROW_PATH, [](GameObject& root) { BuildArrow(root, true); });
  zen::Resources::Register(BALLOON_PATH, BuildBalloon);
  zen::Resources::Register(SPEAR_PATH, BuildSpear);
  zen::Resources::Register(STONE_PATH, BuildStone);
  zen::Resources::Register(PlayerController::POISON_PATH, BuildFlask);
  zen::Resources::Register(POISON_BLAST_PATH, BuildPoisonBlast);
}

void RangedEquipment::Equip(GameObject& root, const TroopDef& troop) {
  // Comes before the test of the kind, so melee soldiers get the anchor too and can be lifted like
  // the others.
  EquipAirTarget(root);
  const std::string& kind = troop.kind;
  if (!IsRanged(kind)) return;
  Transform* character = root.transform().Find("Body/Character");
  // The path spells out the rig's bone names; a renamed or inserted bone makes the lookup fail and
  // ends in the warning below.
  Transform* leftHand = character ? character->Find("Hips/Spine/LeftUpperArm/LeftForearm/LeftHand") : nullptr;
  Transform* rightHand =
      character ? character->Find("Hips/Spine/RightUpperArm/RightForearm/RightHand") : nullptr;
  zen::Animator* body = character ? character->gameObject().GetComponent<zen::Animator>() : nullptr;
  // Leaves the soldier without weapon or shot clips but otherwise usable; the air anchor is
  // already in place.
  if (!leftHand || !rightHand || !body) {
    zen::Log::Warningf("RangedEquipment: '%s' has no hands or animator", root.name().c_str());
    return;
  }
  const Rig rig{character, leftHand, rightHand, body};
  using Style = RangedAnimations::Style;
  // Each branch adds the gear and then gives the body the controller whose clips fire the events
  // that gear answers to. The two bows share one style and differ in the arrow they load.
  if (kind == "Bow" || kind == "BalloonBow") {
    EquipBow(root, troop, rig, kind == "BalloonBow");
    body->SetRuntimeAnimatorController(RangedAnimations::Controller(troop.scale, Style::Bow));
  } else if (kind == "Spear") {
    EquipSpear(root, troop, rig);
    body->SetRuntimeAnimatorController(RangedAnimations::Controller(troop.scale, Style::Spear));
  } else if (kind == "Stone") {
    EquipStone(root, rig);
    body->SetRuntimeAnimatorController(RangedAnimations::Controller(troop.scale, Style::Stone));
  } else if (kind == "Poison") {
    EquipPoison(root, rig);
    body->SetRuntimeAnimatorController(RangedAnimations::Controller(troop.scale, Style::Poison));
  } else if (kind == "BoarRider") {
    EquipBoarRider(root, troop, rig);
    body->SetRuntimeAnimatorController(RangedAnimations::RiderController(troop.scale));
  } else if (kind == "Bomb") {
    // The body keeps the controller it has, since the bomb's motion is played by the weapon
    // animator that EquipBomb sets up.
    EquipBomb(root, troop, rig);
  } else if (kind == "Sorcerer") {
    EquipSorcerer(root, troop, rig);
    body->SetRuntimeAnimatorController(RangedAnimations::Controller(troop.scale, Style::Sorcerer));
  }
}

// Call after Equip, and once the unit's own references to its event receiver, ragdoll and weapon
// animator are set. Each component is looked up and skipped when absent, so one function serves
// all kinds.
void RangedEquipment::Wire(GameObject& root, PlayerView& unit) {
  if (auto* air = root.GetComponent<AirTarget>()) {
    air->playerView = &unit;
    unit.airTarget = air;
  }
  // May be null; the components still learn their unit, but the body's clips then have no link to
  // the thrower.
  PlayerAnimEvent* events = unit.playerAnimEvent.get();
  // The bow hangs in the hand, far below the root, hence the search through the children, inactive
  // ones included. The throwers' components sit on the root itself.
  if (ArrowView* bow = root.GetComponentInChildren<ArrowView>(true)) {
    bow->playerView = &unit;
    if (events) events->arrowView = bow;
  }
  if (auto* archer = root.GetComponent<PlayerArcherView>()) archer->playerView = &unit;
  if (auto* k = root.GetComponent<PlayerSpearView>()) {
    k->playerView = &unit;
    if (events) events->playerSpearView = k;
  }
  if (auto* k = root.GetComponent<PlayerStonerView>()) {
    k->playerView = &unit;
    if (events) events->playerStonerView = k;
  }
  if (auto* k = root.GetComponent<PlayerPoisonView>()) {
    k->playerView = &unit;
    if (events) events->playerPoisonView = k;
  }
  if (auto* k = root.GetComponent<PlayerBoarRiderView>()) {
    k->playerView = &unit;
    // The seated rider's weapon is always far from its hips: that is no sign of a body drawn off.
    if (PlayerPuppetBehaviour* ragdoll = unit.playerPuppetBehaviour.get()) ragdoll->minDistanceToStick = 1e6f;
    if (BoarRiderView* b = k->boarRiderView.get()) b->playerView = &unit;
  }
  auto* bomb = root.GetComponent<PlayerBombCarrierView>();
  if (bomb) bomb->playerView = &unit;
  // A swinging kind's weapon animator tells the unit when the weapon is ready and ends the swing.
  if (bomb || root.GetComponent<PlayerBoarRiderView>())
    if (zen::Animator* weapon = unit.holder1Animator.get()) {
      // The weapon animator sits on another object than the body's and needs a receiver there. An
      // existing one is reused, so wiring twice does not add a second that would answer each event
      // again.
      PlayerAnimEvent* onWeapon = weapon->gameObject().GetComponent<PlayerAnimEvent>();
      if (!onWeapon) onWeapon = weapon->gameObject().AddComponent<PlayerAnimEvent>();
      onWeapon->playerView = &unit;
      // Both receivers get the bomb's references, as swing events arrive at the weapon and others
      // at the body. For a boar rider `bomb` is null and the loop does nothing; its weapon
      // receiver just knows the unit.
      for (PlayerAnimEvent* e : {onWeapon, events}) {
        if (!e || !bomb) continue;
        e->playerBombCarrierView = bomb;
        if (zen::GameObject* b = bomb->carrierBomb.get()) e->carrierBomb = &b->transform();
        e->playerBombStickCarrierOnHit = bomb->playerBombStickCarrierOnHit;
        e->playerBombStickCarrierOnIdle = bomb->playerBombStickCarrierOnIdle;
      }
    }
  if (auto* k = root.GetComponent<PlayerSorcererView>()) {
    k->playerView = &unit;
    if (events) events->playerSorcererView = k;
  }
}
