// zentrilo-puppet-frames: draws ragdoll soldiers offscreen and saves PNG frames to look at.
// One soldier, loosely pinned, is pushed hard on the chest, falls, lies for two seconds and gets
// up again at full pin; another is killed and crumples; a third stands by for scale.
//   zentrilo-puppet-frames --out DIR [--seconds 6] [--every 0.15] [--width 640] [--height 480]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/box_collider.h"
#include "platform/puppet/humanoid_rig.h"
#include "platform/puppet/puppet.h"
#include "platform/puppet/puppet_builder.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_capture.h"
#include "platform/render/window.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace {

using namespace zen;

// Steps a physics scene at a fixed 0.02 s without a visible window, and saves every few steps as a
// PNG with a printed line of hip heights and puppet states. main opens the window, makes a World
// current, and only then calls Ground and MakeFigure, which create objects without being handed a
// world. The loop then applies any cue that is due, requests a frame if this step is kept,
// advances the world and saves the picture, in that order. The puppet pointers in Figure are used
// until the loop ends, so the world must outlive it.
struct Options {
  std::string out;
  float seconds = 6;
  float every = 0.15f;
  int width = 640, height = 480;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    // On a match this also moves i on to the value, so the loop's own increment lands on the next
    // flag. A flag that comes last without a value gives nullptr for each name and makes Parse
    // fail.
    auto value = [&](const char* name) -> const char* {
      if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc) return nullptr;
      return argv[++i];
    };
    if (const char* v = value("--out"))
      o.out = v;
    else if (const char* v2 = value("--seconds"))
      o.seconds = float(std::atof(v2));
    else if (const char* v3 = value("--every"))
      o.every = float(std::atof(v3));
    else if (const char* v4 = value("--width"))
      o.width = std::atoi(v4);
    else if (const char* v5 = value("--height"))
      o.height = std::atoi(v5);
    else
      return false;
  }
  // atof and atoi return 0 for text that is not a number, so these tests also turn down input such
  // as --width abc.
  return !o.out.empty() && o.seconds > 0 && o.every > 0 && o.width > 0 && o.height > 0;
}

/// A soldier whose animated bones carry coloured meshes shaped like its muscles' colliders, so
/// the picture shows the pose the puppet maps onto the bones.
struct Figure {
  HumanoidRig rig;
  Puppet* puppet = nullptr;
};

// Sets the root's pose before building the rig under it, then builds the puppet from the rig's
// muscles, and last hangs one mesh on each bone.
Figure MakeFigure(const char* name, const Vec3& at, const Quat& facing, const Color& cloth) {
  GameObject* root = GameObject::Create(name);
  root->transform().SetPositionAndRotation(at, facing);
  Figure f;
  f.rig = HumanoidRig::Create(&root->transform());
  GameObject* p = GameObject::Create("Puppet", &root->transform());
  f.puppet = PuppetBuilder::Build(*p, *f.rig.root, f.rig.muscles);
  auto material = Material::Create(Color::White(), std::string(name) + " body");
  const Color skin = Color::Hex(0xe8b894), boots = Color::Hex(0x3a2c22);
  // Muscles and bones share the HumanoidRig index, so the shape of muscle i becomes the mesh on
  // bone i.
  for (int i = 0; i < HumanoidRig::Count; ++i) {
    const MuscleDef& d = f.rig.muscles[size_t(i)];
    Color c = i == HumanoidRig::Head                                              ? skin
              : (i == HumanoidRig::LeftFoot || i == HumanoidRig::RightFoot)       ? boots
              : (i == HumanoidRig::LeftForearm || i == HumanoidRig::RightForearm) ? cloth * 0.8f
                                                                                  : cloth;
    // Keeps each part opaque, whatever the scaling by 0.8 did to alpha.
    c.a = 1;
    MeshBuilder mb;
    // The mesh is shifted by the collider's centre because the Look object itself sits at the
    // bone's origin.
    mb.SetColor(c).SetTransform(d.shape.center);
    switch (d.shape.kind) {
      case ColliderShape::Sphere:
        mb.Sphere(d.shape.radius, 14, 10);
        break;
      case ColliderShape::Capsule:
        mb.Capsule(d.shape.radius, d.shape.height, 12, 4);
        break;
      default:
        mb.Box(d.shape.size);
        break;
    }
    GameObject* look = GameObject::Create("Look", f.rig.bones[i]);
    look->AddComponent<MeshRenderer>(mb.Build(std::string(name) + " part"), material);
  }
  return f;
}

void Ground(const Color& colour) {
  GameObject* g = GameObject::Create("Ground");
  // The box is 1 thick, so a centre at -0.5 puts its top at y = 0, the height at which the figures
  // are placed.
  g->transform().SetPosition({0, -0.5f, 0});
  g->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
  auto* mr =
      g->AddComponent<MeshRenderer>(MeshBuilder().Box({40, 1, 40}).Build("ground"), Material::Create(colour));
  mr->shadowCasting = false;
  // A few tiles so motion over the ground reads in still frames.
  auto tile = Material::Create(colour * 0.85f);
  for (int x = -4; x <= 4; ++x)
    for (int z = -4; z <= 4; ++z) {
      // Skipping even sums leaves a checkerboard: 40 of the 81 cells get a tile, and the plain
      // ground shows in the rest.
      if ((x + z) % 2 == 0) continue;
      GameObject* t = GameObject::Create("Tile");
      // The small lift keeps the tile from lying in the same plane as the ground's top, where the
      // two would flicker through each other.
      t->transform().SetPosition({x * 1.f, 0.001f, z * 1.f});
      t->AddComponent<MeshRenderer>(MeshBuilder().Plane(1, 1).Build("tile"), tile)->shadowCasting = false;
    }
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!Parse(argc, argv, opt)) {
    std::fprintf(stderr, "usage: %s --out DIR [--seconds 6] [--every 0.15] [--width 640] [--height 480]\n",
                 argv[0]);
    return 2;
  }
  // Must be set before the window opens, since SDL reads it when video starts. The final 0 leaves
  // a driver already chosen in the environment in place.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::error_code ec;
  std::filesystem::create_directories(opt.out, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", opt.out.c_str(), ec.message().c_str());
    return 1;
  }

  Window window;
  WindowConfig cfg;
  cfg.title = "Puppet frames";
  cfg.headless = true;
  cfg.width = opt.width;
  cfg.height = opt.height;
  cfg.highDpi = false;
  if (!window.Open(cfg)) return 1;

  Time::Reset();
  auto world = std::make_unique<World>();
  world->MakeCurrent();
  Renderer& renderer = world->GetOrAddSubsystem<Renderer>();
  renderer.drawEveryFrame = false;  // software GL: draw only the frames we keep

  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({5.2f, 3.2f, -5.6f});
  cam->transform().LookAt(Vec3{0, 0.6f, 0.6f});
  auto* camera = cam->AddComponent<Camera>();
  camera->SetFieldOfView(40);
  camera->SetBackgroundColor(Color::Hex(0x9fcbe8));
  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetRotation(Quat::Euler(55, -40, 0));
  sun->AddComponent<Light>()->shadowStrength = 0.5f;
  Ground(Color::Hex(0x8fae6a));

  // Pushed: faces the camera's right; the push throws it backwards along -x.
  Figure pushed = MakeFigure("Pushed", {-0.6f, 0, 0}, Quat::Euler(0, 90, 0), Color::Hex(0x3f6fd8));
  Figure killed = MakeFigure("Killed", {1.6f, 0, 1.4f}, Quat::Euler(0, -30, 0), Color::Hex(0xd8443f));
  Figure bystander = MakeFigure("Bystander", {-1.2f, 0, 2.6f}, Quat::Euler(0, 160, 0), Color::Hex(0xe0b030));
  (void)bystander;

  const float dt = 0.02f;
  // Adding 0.5 rounds to the nearest step, so a quotient just under a whole number does not lose
  // one: 6 s gives 300.
  const int steps = int(opt.seconds / dt + 0.5f);
  // The default 0.15 s is 7.5 steps and rounds to 8, so pictures are really 0.16 s apart. The
  // minimum of 1 keeps the modulo below valid for very short intervals.
  const int every = std::max(1, int(opt.every / dt + 0.5f));
  struct Cue {
    float at;
    const char* what;
  };
  const Cue cues[] = {{0.3f, "pushed: pin 0.5 and a hard push on the chest"},
                      {0.9f, "killed: state Dead"},
                      {3.6f, "pushed: pin weight back to 1"}};
  int frame = 0;
  std::printf("frame  time  event\n");
  for (int step = 0; step <= steps; ++step) {
    // Time is computed from the step number rather than summed, so rounding errors do not build
    // up.
    float t = step * dt;
    const char* event = "";
    // A window of half a step either side lets a cue match one step despite float rounding: 0.3
    // matches step 15 alone.
    for (const Cue& c : cues)
      if (std::fabs(t - c.at) < dt * 0.5f) event = c.what;
    // The branches refer to cues by position, so reordering or inserting entries in the table
    // means changing these indices too.
    if (std::fabs(t - cues[0].at) < dt * 0.5f) {
      pushed.puppet->SetPinWeight(0.5f);
      // Applied on this single step, before the world advances; the vector comes to (-150, 30, 0),
      // mostly backwards with a little lift.
      pushed.puppet->AddForce(HumanoidRig::Spine, Vec3{-1, 0.2f, 0} * 150.f);
    } else if (std::fabs(t - cues[1].at) < dt * 0.5f) {
      killed.puppet->SetState(Puppet::State::Dead);
    } else if (std::fabs(t - cues[2].at) < dt * 0.5f) {
      pushed.puppet->SetPinWeight(1);
    }
    bool keep = step % every == 0;
    // With drawEveryFrame off, the request has to come before Frame, so that the capture below has
    // a fresh picture to save.
    if (keep) renderer.RequestFrame();
    world->Frame(dt);
    // Printed even when the step is not kept. The push at step 15 falls between pictures and first
    // shows in the one from step 16.
    if (*event) std::printf("       %5.2f  %s\n", t, event);
    if (!keep) continue;
    char name[64];
    // The counter rises only for kept steps, so file names have no holes: the defaults give
    // frame_000 to frame_037.
    std::snprintf(name, sizeof name, "frame_%03d.png", frame++);
    std::string path = (std::filesystem::path(opt.out) / name).string();
    if (!ScreenCapture::SavePng(path)) return 1;
    float hips = pushed.puppet->muscles()[HumanoidRig::Hips].transform->position().y;
    float dead = killed.puppet->muscles()[HumanoidRig::Hips].transform->position().y;
    // For the killed soldier, isAlive matters only while the puppet is following; following but no
    // longer alive is printed as frozen.
    std::printf("%s %5.2f  pushed hips %.2f m (%s), killed hips %.2f m (%s)\n", name, t, hips,
                pushed.puppet->isFollowing() ? "following" : "simulated", dead,
                !killed.puppet->isFollowing() ? "simulated"
                : killed.puppet->isAlive()    ? "following"
                                              : "frozen");
  }
  // The renderer is a subsystem of the world, so the world is destroyed while the window it draws
  // to is still open.
  world.reset();
  window.Close();
  return 0;
}
