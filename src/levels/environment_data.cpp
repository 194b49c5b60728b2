/*
 * Turns a JSON description of a battlefield's surroundings into scene objects. A resource request
 * under the registered prefix loads the text, Parse checks it into an EnvironmentData, and Build
 * hangs a profile component, the ground, an endless floor and one merged scenery mesh under the
 * given root. Parsing fills a local copy and hands it over only after the last check, so a bad
 * file leaves the caller's data untouched and nothing is built from it.
 */
#include "levels/environment_data.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "camera/infinity_floor.h"
#include "levels/deployment_settings.h"
#include "levels/environment_view.h"
#include "levels/level_data.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/data_reader.h"
#include "platform/scene/resources.h"
#include "platform/scene/transform.h"

using nlohmann::json;
using zen::DataReader;

namespace {
// Darker or lighter, keeping the colour opaque.
zen::Color Shade(const zen::Color& c, float s) { return {c.r * s, c.g * s, c.b * s, 1}; }

// The chain stops at the first field that fails, so fields before it are already written to p.
// That does no harm because Parse passes the profile of its local copy, which is dropped on
// failure.
bool ReadProfile(const json& j, std::string_view file, zen::PostProcessProfile& p) {
  DataReader r(file, "profile.");
  if (!j.is_object()) return r.Fail("", "must be an object");
  return r.Float(j, "exposure", p.exposure, -5, 5) && r.Float(j, "contrast", p.contrast, -1, 1) &&
         r.Float(j, "saturation", p.saturation, -1, 1) && r.Float(j, "temperature", p.temperature, -1, 1) &&
         r.Float(j, "tint", p.tint, -1, 1) && r.Colour(j, "colorFilter", p.colorFilter) &&
         r.Float(j, "vignetteIntensity", p.vignetteIntensity, 0, 1) &&
         r.Colour(j, "vignetteColor", p.vignetteColor) &&
         r.Float(j, "bloomIntensity", p.bloomIntensity, 0, 10) &&
         r.Float(j, "bloomThreshold", p.bloomThreshold, 0, 10);
}

// Compares against KINDS, the same table that feeds the error text, so a name added there is
// accepted and listed at once. Drawing it still needs a branch in AddScenery.
bool KnownKind(const DataReader& r, const std::string& kind) {
  for (std::string_view k : EnvironmentData::KINDS)
    if (k == kind) return true;
  std::string all;
  // The separator goes in front of each name but the first, giving "tree, pine, rock" without a
  // trailing comma.
  for (std::string_view k : EnvironmentData::KINDS) all += (all.empty() ? "" : ", ") + std::string(k);
  return r.Fail("kind", "\"" + kind + "\" is not one of " + all);
}

// Appends one piece to the shared builder. Colour and transform stay in force on the builder until
// set again, so each must be set before the shapes it is meant for.
void AddScenery(zen::MeshBuilder& b, const EnvironmentData& env, const SceneryItem& s) {
  zen::Quat yaw = zen::Quat::Euler(0, s.yaw, 0);
  // Places the next shape at height y over the item's position. The item's scale multiplies both
  // the height and the size, so a piece grows from its foot: at scale 2 a trunk centred at 0.6
  // moves to 1.2 and doubles in length.
  auto at = [&](float y, zen::Vec3 scale = zen::Vec3::One()) {
    b.SetTransform(zen::Vec3{s.x, y * s.scale, s.z}, yaw, scale * s.scale);
  };
  if (s.kind == "tree") {
    b.SetColor(env.trunk);
    // Shapes are centred on their transform, so an upright part stands on y 0 when its height here
    // is half its length: 0.6 for a trunk of 1.2.
    at(0.6f);
    b.Cylinder(0.22f, 1.2f, 6);
    b.SetColor(env.foliage);
    at(1.9f, {1, 0.9f, 1});
    b.Sphere(1.1f, 7, 5);
    at(2.6f, {0.8f, 0.7f, 0.8f});
    b.Sphere(0.8f, 6, 4);
  } else if (s.kind == "pine") {
    b.SetColor(env.trunk);
    at(0.4f);
    b.Cylinder(0.18f, 0.8f, 6);
    b.SetColor(Shade(env.foliage, 0.85f));
    // The three cones overlap so that no gap shows between them: they span 0.6 to 2.2, 1.65 to
    // 2.95 and 2.5 to 3.5.
    at(1.4f);
    b.Cone(1.1f, 1.6f, 7);
    at(2.3f);
    b.Cone(0.8f, 1.3f, 7);
    at(3.0f);
    b.Cone(0.5f, 1.0f, 7);
  } else if (s.kind == "rock") {
    b.SetColor(env.rock);
    at(0.2f, {1.2f, 0.7f, 1});
    b.Sphere(0.7f, 5, 3);
    b.SetColor(Shade(env.rock, 0.88f));
    // The helper has no sideways offset, so the second stone sets its whole transform itself.
    b.SetTransform(zen::Vec3{s.x + 0.7f * s.scale, 0.1f, s.z + 0.3f * s.scale}, yaw,
                   zen::Vec3::One() * 0.5f * s.scale);
    b.Sphere(0.6f, 5, 3);
  } else if (s.kind == "bush") {
    b.SetColor(Shade(env.foliage, 1.1f));
    at(0.3f, {1.3f, 0.8f, 1});
    b.Sphere(0.6f, 6, 4);
    b.SetTransform(zen::Vec3{s.x + 0.6f * s.scale, 0.25f * s.scale, s.z}, yaw,
                   zen::Vec3::One() * 0.7f * s.scale);
    b.Sphere(0.5f, 6, 4);
  } else if (s.kind == "cactus") {
    b.SetColor(env.foliage);
    at(0.9f);
    b.Cylinder(0.26f, 1.8f, 7);
    at(1.8f);
    b.Sphere(0.26f, 7, 3);
    for (float side : {-1.f, 1.f}) {
      // The arms sit at different heights so that the two sides do not mirror each other.
      const float h = side < 0 ? 0.8f : 1.1f;
      // The offset is turned by yaw before the position is added, so the arms swing round with the
      // trunk. The bar spans 0.1 to 0.6 sideways, which starts inside the trunk's 0.26 radius and
      // ends past the upright at 0.55.
      b.SetTransform(zen::Vec3{s.x, h * s.scale, s.z} + yaw * zen::Vec3{side * 0.35f * s.scale, 0, 0}, yaw,
                     zen::Vec3{0.5f, 0.18f, 0.18f} * s.scale);
      b.Box(zen::Vec3::One());
      b.SetTransform(
          zen::Vec3{s.x, (h + 0.3f) * s.scale, s.z} + yaw * zen::Vec3{side * 0.55f * s.scale, 0, 0}, yaw,
          zen::Vec3::One() * s.scale);
      b.Cylinder(0.15f, 0.65f, 6);
    }
  } else if (s.kind == "palm") {
    // A leaning trunk of stacked rings and a crown of drooping fronds.
    b.SetColor(env.trunk);
    zen::Vec3 top{s.x, 0, s.z};
    // The sideways shift grows with the square of i, which bends the trunk: 0, 0.09, 0.36, 0.81
    // and 1.44 at scale 1. Centres are 0.85 apart vertically and rings 0.9 long, so neighbours
    // meet.
    for (int i = 0; i < 5; ++i) {
      zen::Vec3 c =
          zen::Vec3{s.x, (0.45f + 0.85f * i) * s.scale, s.z} + yaw * zen::Vec3{0.09f * i * i * s.scale, 0, 0};
      b.SetTransform(c, yaw * zen::Quat::Euler(0, 0, -4.f * i), zen::Vec3::One() * s.scale);
      b.Cylinder(0.22f - 0.015f * i, 0.9f, 6);
      top = c;
    }
    // The loop leaves top at the centre of the last ring; half of the ring's 0.9 length brings it
    // to the trunk's tip, about 4.3 up at scale 1.
    top.y += 0.45f * s.scale;
    b.SetColor(env.foliage);
    for (int i = 0; i < 6; ++i) {
      zen::Quat q = yaw * zen::Quat::Euler(0, 60.f * i, 0) * zen::Quat::Euler(-18, 0, 0);
      // The centre lies 1.0 along the frond's own z axis, half its length of 2.0, so the inner
      // ends of all six meet at the tip.
      b.SetTransform(top + q * zen::Vec3{0, 0, 1.0f * s.scale}, q, zen::Vec3{0.5f, 0.08f, 2.0f} * s.scale);
      b.Box(zen::Vec3::One());
    }
    b.SetColor(Shade(env.trunk, 0.8f));
    b.SetTransform(top, yaw, zen::Vec3::One() * s.scale);
    b.Sphere(0.3f, 6, 4);
  } else if (s.kind == "dune") {
    b.SetColor(Shade(env.ground, 0.96f));
    // Centred on y 0, so only the upper half shows: a mound 1.05 high (3.0 times 0.35) before the
    // item's scale.
    at(0, {1.6f, 0.35f, 1});
    b.Sphere(3.0f, 10, 6);
  } else if (s.kind == "wall") {
    // A stretch of castle wall with battlements.
    b.SetColor(env.rock);
    at(1.0f);
    b.Box({4.0f, 2.0f, 0.9f});
    b.SetColor(Shade(env.rock, 0.9f));
    for (int i = 0; i < 4; ++i) {
      // Offsets of -1.5, -0.5, 0.5 and 1.5 run along the turned wall. Each block starts at 1.975,
      // just below the wall's top at 2.0, so no slit opens under it.
      b.SetTransform(zen::Vec3{s.x, 2.2f * s.scale, s.z} + yaw * zen::Vec3{(-1.5f + i) * s.scale, 0, 0}, yaw,
                     zen::Vec3::One() * s.scale);
      b.Box({0.55f, 0.45f, 0.9f});
    }
  } else if (s.kind == "tower") {
    b.SetColor(env.rock);
    at(2.5f);
    b.Cylinder(1.3f, 5.0f, 10);
    b.SetColor(Shade(env.rock, 0.85f));
    at(5.2f);
    b.Cylinder(1.5f, 0.5f, 10);
    b.SetColor(env.accent);
    at(6.4f);
    b.Cone(1.6f, 2.0f, 10);
    b.SetColor(Shade(env.rock, 0.55f));
    // The dark slab straddles the tower's radius of 1.3, from 1.23 to 1.33, so its face shows
    // instead of being buried in the wall.
    b.SetTransform(zen::Vec3{s.x, 3.2f * s.scale, s.z} + yaw * zen::Vec3{0, 0, -1.28f * s.scale}, yaw,
                   zen::Vec3::One() * s.scale);
    b.Box({0.35f, 0.7f, 0.1f});
  } else if (s.kind == "barrel") {
    b.SetColor(env.trunk);
    at(0.45f);
    b.Cylinder(0.4f, 0.9f, 8);
    b.SetColor(Shade(env.trunk, 0.6f));
    at(0.2f);
    // The hoops are 0.02 wider than the barrel, or its side would hide them.
    b.Cylinder(0.42f, 0.08f, 8);
    at(0.7f);
    b.Cylinder(0.42f, 0.08f, 8);
  } else if (s.kind == "snowman") {
    b.SetColor(zen::Color::Hex(0xf6fbff));
    at(0.5f);
    b.Sphere(0.55f, 8, 6);
    at(1.25f);
    b.Sphere(0.4f, 8, 6);
    at(1.8f);
    b.Sphere(0.28f, 8, 5);
    b.SetColor(env.accent);
    // The quarter turn about x lays the cone's axis along -z, the way the offset points. It runs
    // from 0.2 to 0.5 out, so its base is hidden in the head of radius 0.28.
    b.SetTransform(zen::Vec3{s.x, 1.8f * s.scale, s.z} + yaw * zen::Vec3{0, 0, -0.35f * s.scale},
                   yaw * zen::Quat::Euler(-90, 0, 0), zen::Vec3::One() * s.scale);
    b.Cone(0.07f, 0.3f, 5);
    b.SetColor(Shade(env.trunk, 0.7f));
    at(2.1f);
    b.Cylinder(0.22f, 0.3f, 8);
  } else if (s.kind == "torch") {
    b.SetColor(env.trunk);
    at(0.8f);
    b.Cylinder(0.07f, 1.6f, 5);
    b.SetColor(env.accent);
    at(1.75f, {1, 1.3f, 1});
    b.Sphere(0.2f, 6, 4);
    b.SetColor(zen::Color::Hex(0xfff2a8));
    at(1.72f);
    b.Sphere(0.11f, 5, 3);
  } else if (s.kind == "reed") {
    b.SetColor(Shade(env.foliage, 1.15f));
    for (int i = 0; i < 6; ++i) {
      // The angle is in radians for std::cos and std::sin, while Euler below takes degrees. Angle
      // and radius grow together, so the stalks form a spiral from 0.1 to 0.4 out.
      const float a = 1.1f * i, r = 0.1f + 0.06f * i;
      b.SetTransform(
          zen::Vec3{s.x + std::cos(a) * r * s.scale, 0.5f * s.scale, s.z + std::sin(a) * r * s.scale},
          zen::Quat::Euler(6.f * std::cos(a), 0, 6.f * std::sin(a)),
          zen::Vec3{1, 0.8f + 0.08f * i, 1} * s.scale);
      b.Cylinder(0.03f, 1.2f, 4);
    }
  } else if (s.kind == "tent") {
    b.SetColor(env.accent);
    at(1.1f);
    b.Cone(1.6f, 2.2f, 8);
    b.SetColor(env.trunk);
    at(2.35f);
    b.Cylinder(0.05f, 0.5f, 4);
  } else {  // flower
    // Only "flower" gets here, because KnownKind rejects names outside KINDS and the other
    // fourteen have branches above. A new kind without its own branch would be drawn as a flower.
    b.SetColor(env.foliage);
    at(0.15f);
    b.Cylinder(0.03f, 0.3f, 4);
    b.SetColor(zen::Color::Hex(0xffd23f));
    at(0.32f, {1, 0.5f, 1});
    b.Sphere(0.12f, 5, 3);
  }
}
}  // namespace

bool EnvironmentData::Parse(std::string_view text, std::string_view fileName, EnvironmentData& out) {
  DataReader r(fileName);
  std::string error;
  auto doc = zen::ParseJson(text, error);
  if (!doc) return r.Fail("", error);
  const json& j = *doc;
  if (!j.is_object()) return r.Fail("", "not a JSON object");
  EnvironmentData env;
  if (!r.String(j, "title", env.title) || !r.Colour(j, "ground", env.ground) ||
      !r.Colour(j, "groundStripe", env.groundStripe) || !r.Colour(j, "cliff", env.cliff) ||
      !r.Colour(j, "surround", env.surround) || !r.Colour(j, "foliage", env.foliage) ||
      !r.Colour(j, "trunk", env.trunk) || !r.Colour(j, "rock", env.rock) ||
      !r.Colour(j, "accent", env.accent))
    return false;
  // The key is tested first because operator[] on a const json requires it to exist.
  if (j.contains("profile") && !ReadProfile(j["profile"], fileName, env.profile)) return false;
  const json* scenery;
  if (!r.List(j, "scenery", scenery, MAX_SCENERY)) return false;
  // A null list means no pieces, so the pointer is tested before size().
  for (size_t i = 0; scenery && i < scenery->size(); ++i) {
    const json& e = (*scenery)[i];
    DataReader er = r.Child("scenery[" + std::to_string(i) + "]");
    if (!e.is_object()) return er.Fail("", "must be an object");
    SceneryItem s;
    // Each Require comes before the read of its field, so kind, x and z must be present; scale and
    // yaw are not demanded. The lower bound on scale keeps a piece from vanishing or turning
    // inside out.
    if (!er.Require(e, "kind") || !er.String(e, "kind", s.kind) || !KnownKind(er, s.kind) ||
        !er.Require(e, "x") || !er.Float(e, "x", s.x, -SCENERY_REACH, SCENERY_REACH) || !er.Require(e, "z") ||
        !er.Float(e, "z", s.z, -SCENERY_REACH, SCENERY_REACH) || !er.Float(e, "scale", s.scale, 0.05, 10) ||
        !er.Float(e, "yaw", s.yaw, -3600, 3600))
      return false;
    env.scenery.push_back(s);
  }
  out = std::move(env);
  return true;
}

void EnvironmentData::Build(const EnvironmentData& env, float half, zen::GameObject& root) {
  // The component gets its own shared copy of the profile, since env is a local of the template
  // loader and is gone once the template is built.
  root.AddComponent<EnvironmentView>()->profile = std::make_shared<zen::PostProcessProfile>(env.profile);

  // The field is a raised plateau with mown stripes; its cliffs drop to the land around it.
  zen::MeshBuilder ground;
  ground.SetFlat(true);
  constexpr int kStripes = 8;
  // The stripes divide the full side: with half 20 each is 5 deep, and the centres run from -17.5
  // to 17.5.
  float stripe = 2 * half / kStripes;
  for (int i = 0; i < kStripes; ++i) {
    ground.SetColor(i % 2 ? env.groundStripe : env.ground);
    ground.SetTransform(zen::Vec3{0, 0, -half + stripe * (i + 0.5f)});
    ground.Plane(2 * half, stripe, 4);
  }
  ground.SetColor(env.cliff);
  ground.SetTransform(zen::Vec3{0, -1.6f, 0});
  // The box spans -3.19 to -0.01. The small gaps keep its top from flickering against the stripes
  // at 0 and its bottom against the floor at -3.2.
  ground.Box({2 * half, 3.2f - 0.02f, 2 * half});
  zen::GameObject* g = zen::GameObject::Create("Ground", &root.transform());
  g->AddComponent<zen::MeshRenderer>(ground.Build("EnvironmentGround"),
                                     zen::Material::Create(zen::Color::White(), "Ground"));
  // The land around the field reaches the horizon: an endless floor that follows the camera.
  InfinityFloor::BuildPlain(&root.transform(), env.surround, 8 * half, -3.2f);

  zen::MeshBuilder scenery;
  scenery.SetFlat(true);
  for (const SceneryItem& s : env.scenery) AddScenery(scenery, env, s);
  // An environment without scenery gets no object, rather than one with an empty mesh.
  if (scenery.vertexCount() > 0) {
    zen::GameObject* s = zen::GameObject::Create("Scenery", &root.transform());
    s->AddComponent<zen::MeshRenderer>(scenery.Build("Scenery"),
                                       zen::Material::Create(zen::Color::White(), "Scenery"));
  }
}

void EnvironmentData::RegisterTemplates() {
  // The field size is read when a template is built, not at registration. Returning false reports
  // that the file is absent or invalid, and the root is then left as it was.
  zen::Resources::RegisterPrefix(PREFAB_PATH, [](std::string_view path, zen::GameObject& root) {
    std::string file = std::string(path) + ".json";
    auto text = zen::Resources::LoadText(file);
    if (!text) return false;
    EnvironmentData env;
    if (!Parse(*text, file, env)) return false;
    Build(env, DeploymentSettings::Get().fieldHalfSize, root);
    return true;
  });
}
