#include <time.h>

#include <algorithm>
// Render figures: draw calls and frame time for armies of soldier-like figures (twelve parts
// each) drawn offscreen at the portrait size. A frame's time includes waiting for the rasteriser
// (a one-pixel read-back), so on a software GL it is the whole cost of the picture.
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_capture.h"
#include "platform/render/window.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace {

struct Kit {
  std::shared_ptr<zen::Mesh> torso, head, upperLimb, lowerLimb, foot, hand, weapon, shield;
  std::shared_ptr<zen::Material> side[2], skin, steel, wood;
};

Kit MakeKit() {
  using zen::MeshBuilder;
  Kit k;
  k.torso = MeshBuilder().SetFlat(true).RoundedBox({0.5f, 0.6f, 0.3f}, 0.1f, 2).Build("torso");
  k.head = MeshBuilder().SetFlat(true).Sphere(0.2f, 8, 6).Build("head");
  k.upperLimb = MeshBuilder().Capsule(0.08f, 0.4f, 6, 2).Build("upper");
  k.lowerLimb = MeshBuilder().Capsule(0.07f, 0.38f, 6, 2).Build("lower");
  k.foot = MeshBuilder().Box({0.12f, 0.08f, 0.2f}).Build("foot");
  k.hand = MeshBuilder().Sphere(0.07f, 6, 4).Build("hand");
  k.weapon = MeshBuilder().Box({0.05f, 0.8f, 0.1f}).Build("sword");
  k.shield = MeshBuilder().Cylinder(0.25f, 0.05f, 10).Build("shield");
  k.side[0] = zen::Material::Create(zen::Color::Hex(0x3d7bff));
  k.side[1] = zen::Material::Create(zen::Color::Hex(0xff4d4d));
  k.skin = zen::Material::Create(zen::Color::Hex(0xffd2a6));
  k.steel = zen::Material::Create(zen::Color::Hex(0xd9dde3));
  k.wood = zen::Material::Create(zen::Color::Hex(0x9b6a3c));
  return k;
}

zen::GameObject* MakeSoldier(const Kit& k, int side, const zen::Vec3& at) {
  auto* root = zen::GameObject::Create("Soldier");
  root->transform().SetPosition(at);
  auto part = [&](const std::shared_ptr<zen::Mesh>& m, const std::shared_ptr<zen::Material>& mat,
                  zen::Vec3 p) {
    auto* go = zen::GameObject::Create("part", &root->transform());
    go->transform().SetLocalPosition(p);
    go->AddComponent<zen::MeshRenderer>(m, mat);
  };
  const auto& team = k.side[side];
  part(k.torso, team, {0, 1.0f, 0});
  part(k.head, k.skin, {0, 1.5f, 0});
  part(k.upperLimb, team, {-0.32f, 1.05f, 0});
  part(k.upperLimb, team, {0.32f, 1.05f, 0});
  part(k.lowerLimb, k.skin, {-0.32f, 0.7f, 0});
  part(k.lowerLimb, k.skin, {0.32f, 0.7f, 0});
  part(k.upperLimb, team, {-0.12f, 0.5f, 0});
  part(k.upperLimb, team, {0.12f, 0.5f, 0});
  part(k.foot, k.wood, {-0.12f, 0.05f, 0.04f});
  part(k.foot, k.wood, {0.12f, 0.05f, 0.04f});
  part(k.weapon, k.steel, {0.35f, 0.9f, 0.25f});
  part(k.shield, k.wood, {-0.38f, 0.9f, 0.15f});
  return root;
}

void Army(int n) {
  zen::Time::Reset();
  zen::World world;
  auto* camGo = zen::GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform().SetPosition({0, 14, -22});
  camGo->transform().LookAt({0, 0, 2});
  camGo->AddComponent<zen::Camera>();
  zen::GameObject::Create("Sun")->AddComponent<zen::Light>()->transform().SetRotation(
      zen::Quat::Euler(50, -30, 0));
  zen::GameObject::Create("Ground")->AddComponent<zen::MeshRenderer>(
      zen::MeshBuilder().Plane(60, 60).Build("ground"), zen::Material::Create(zen::Color::Hex(0x8fd16a)));
  Kit kit = MakeKit();
  std::vector<zen::GameObject*> soldiers;
  for (int i = 0; i < n; ++i) {
    const int side = i % 2;
    const int rank = i / 2;
    soldiers.push_back(MakeSoldier(
        kit, side,
        {float(rank % 20) * 0.9f - 9, 0, (side ? 2.f : -2.f) + (side ? 1 : -1) * float(rank / 20)}));
  }
  uint8_t px[3];
  float t = 0;
  // The CPU side of a frame: the game thread's time for the frame with culling, sorting,
  // instancing and submission. "finished_ms" is wall time until the picture is done, which on a
  // machine without a GPU is mostly the software rasteriser.
  std::vector<double> cpu, whole;
  auto frame = [&] {
    // Everyone moves a little each frame, as in a running battle.
    t += 1.f / 60.f;
    for (size_t i = 0; i < soldiers.size(); ++i)
      soldiers[i]->transform().SetRotation(zen::Quat::Euler(0, t * 40.f + float(i), 0));
    // CPU time of the game's own thread: the rasteriser's threads do not count.
    timespec a, b;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    double wall = zen::bench::Seconds([&] { world.Frame(1.f / 60.f); });
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    double c = double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) * 1e-9;
    double w = wall + zen::bench::Seconds([&] { zen::ScreenCapture::ReadPixel(0, 0, px); });
    cpu.push_back(c);
    whole.push_back(w);
  };
  for (int i = 0; i < 5; ++i) frame();
  cpu.clear();
  whole.clear();
  for (int i = 0; i < 21; ++i) frame();
  std::sort(cpu.begin(), cpu.end());
  std::sort(whole.begin(), whole.end());
  const std::string calls = "render.drawcalls_" + std::to_string(n);
  const std::string time = "render.frame_" + std::to_string(n) + ".ms";
  const std::string finished = "render.frame_" + std::to_string(n) + ".finished_ms";
  zen::bench::Report(calls.c_str(), zen::Renderer::stats().drawCalls, "calls");
  zen::bench::Report(time.c_str(), cpu[cpu.size() / 2] * 1e3, "ms");
  zen::bench::Report(finished.c_str(), whole[whole.size() / 2] * 1e3, "ms");
}

}  // namespace

ZEN_FIGURE(render_army) {
  zen::Window window;
  zen::WindowConfig cfg;
  cfg.headless = true;
  if (!window.Open(cfg)) {
    zen::bench::Report("render.unavailable", 1, "flag");
    return;
  }
  for (int n : {50, 200, 400}) Army(n);
}
