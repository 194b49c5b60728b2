// zentrilo-battle-frames: a small real battle of template soldiers drawn offscreen from close up,
// saved as PNG frames so the knock-over (flight, lying, getting up, next swing) can be looked at.
// A blue Swordsman faces a red Swordsman, or a blue Boxer a red ShieldBearer, 4 m apart; they
// survive every hit, unless --kill: then the red one has 1 hp, so the first hit on it kills it and
// the pictures show where the corpse and its weapon go.
//   zentrilo-battle-frames --out DIR [--frames 480] [--every 12] [--kill] [--pair swords|boxer|both]
//                          [--blue TROOP --red TROOP] [--gap METRES] [--line N] [--first F] [--seed S]
//                          [--still] [--lod on|off] [--army N]
//                          [--width 800] [--height 450] [--zoom 1] [--top METRES] [--centre Z]
// --still keeps the red units standing where they are. --line N stands N red units one behind the other;
// --first F skips F frames before the first picture. --top H pulls the camera back so everything
// from the ground up to H metres over the duel is in the picture (a body lifted on a balloon);
// --centre Z (then or in the close side view) puts the middle of the picture at Z along the line
// between the sides (the blue side stands at -gap/2, the red at +gap/2).
// --pair picks the duel (both: the two pairs in neighbouring lanes; units then pick targets across
// the pairs, as the battle's target search goes by lane).
// --army N instead sets N melee soldiers a side in rows of 20 (the battle benchmark's armies, the
// templates' own life), seen from above a corner of the field.
// One line per picture gives every unit's state, for captions (with --army, a census).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_controller.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/player_view.h"
#include "battle/soldier_builder.h"
#include "camera/camera_controller.h"
#include "core/controller.h"
#include "core/game_controller.h"
#include "core/global_data.h"
#include "core/layers.h"
#include "levels/game_layers.h"
#include "levels/player_controller.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/puppet/puppet.h"
#include "platform/puppet/puppet_system.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_capture.h"
#include "platform/render/window.h"
#include "platform/scene/game_object.h"
#include "platform/scene/random.h"
#include "platform/scene/resources.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "scene/battle_scene.h"

namespace {

using namespace zen;

constexpr float kFrame = 1 / 60.f;

struct Options {
  std::string out;
  int frames = 480;
  int every = 12;
  bool kill = false;
  std::string pair = "swords";
  /// A duel of any two troops instead of the pairs (both must be given).
  std::string blue, red;
  /// Distance between the two lines, metres.
  float gap = 4;
  /// Red units standing one behind the other (a line for a stone or a charge to pass through).
  int line = 1;
  /// Frames run before the first picture is kept.
  int first = 0;
  /// The red units stand still (they do not fight).
  bool still = false;
  /// Seed of the battle's chance (aim jitter, knock-back heights).
  unsigned seed = 1;
  /// The camera this many times closer to the duel (the game's icon is a close-up).
  float zoom = 1;
  /// Height over the ground that must be in view, metres; 0: the close side view.
  float top = 0;
  /// With `top`: the middle of the picture along the line between the sides.
  float centre = 0;
  int width = 800, height = 450;
  /// The puppets' level of detail (on: standing bodies leave the physics world).
  bool lod = PuppetSystem::defaultLevelOfDetail;
  /// Soldiers a side of a whole battle (0: the duel).
  int army = 0;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    auto value = [&](const char* name) -> const char* {
      if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc) return nullptr;
      return argv[++i];
    };
    if (std::strcmp(argv[i], "--kill") == 0)
      o.kill = true;
    else if (std::strcmp(argv[i], "--still") == 0)
      o.still = true;
    else if (const char* v = value("--out"))
      o.out = v;
    else if (const char* v2 = value("--frames"))
      o.frames = std::atoi(v2);
    else if (const char* v3 = value("--every"))
      o.every = std::atoi(v3);
    else if (const char* v4 = value("--width"))
      o.width = std::atoi(v4);
    else if (const char* v5 = value("--height"))
      o.height = std::atoi(v5);
    else if (const char* v6 = value("--pair"))
      o.pair = v6;
    else if (const char* v7 = value("--blue"))
      o.blue = v7;
    else if (const char* v8 = value("--red"))
      o.red = v8;
    else if (const char* v9 = value("--gap"))
      o.gap = float(std::atof(v9));
    else if (const char* v10 = value("--line"))
      o.line = std::atoi(v10);
    else if (const char* v11 = value("--first"))
      o.first = std::atoi(v11);
    else if (const char* v12 = value("--seed"))
      o.seed = unsigned(std::strtoul(v12, nullptr, 10));
    else if (const char* v10 = value("--zoom"))
      o.zoom = float(std::atof(v10));
    else if (const char* v14 = value("--top"))
      o.top = float(std::atof(v14));
    else if (const char* v15 = value("--centre"))
      o.centre = float(std::atof(v15));
    else if (const char* v16 = value("--army"))
      o.army = std::atoi(v16);
    else if (const char* v13 = value("--lod")) {
      if (std::strcmp(v13, "on") != 0 && std::strcmp(v13, "off") != 0) return false;
      o.lod = std::strcmp(v13, "on") == 0;
    } else
      return false;
  }
  const bool pairKnown = o.pair == "swords" || o.pair == "boxer" || o.pair == "both";
  if (o.blue.empty() != o.red.empty() || o.gap <= 0 || !(o.zoom >= 1 && o.zoom <= 20)) return false;
  if (!(o.top == 0 || (o.top >= 2 && o.top <= 60)) || !(std::fabs(o.centre) <= 20)) return false;
  return pairKnown && !o.out.empty() && o.frames > 0 && o.every > 0 && o.width > 0 && o.height > 0;
}

/// The battlefield: a navigation surface, the ground collider on the ground layer, and a tiled
/// floor so motion over it reads in still frames.
void Field(World& world) {
  NavBuildInput field;
  field.vertices = {{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}};
  field.indices = {0, 1, 2, 0, 2, 3};
  world.GetOrAddSubsystem<NavSystem>().Bake(field, {});
  GameObject* ground = GameObject::Create("Ground");
  ground->SetLayer(Layers::GROUND);
  auto* box = ground->AddComponent<BoxCollider>();
  box->SetSize({40, 1, 40});
  box->SetCenter({0, -0.5f, 0});
  const Color grass = Color::Hex(0x8fae6a);
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().SetPosition({0, -0.5f, 0});
  floor
      ->AddComponent<MeshRenderer>(MeshBuilder().Box({40, 1, 40}).Build("battle frames floor"),
                                   Material::Create(grass))
      ->shadowCasting = false;
  auto tile = Material::Create(grass * 0.85f);
  auto tileMesh = MeshBuilder().Plane(1, 1).Build("battle frames tile");
  for (int x = -6; x <= 6; ++x)
    for (int z = -4; z <= 6; ++z) {
      if ((x + z) % 2 == 0) continue;
      GameObject* t = GameObject::Create("Tile");
      t->transform().SetPosition({float(x), 0.001f, float(z)});
      t->AddComponent<MeshRenderer>(tileMesh, tile)->shadowCasting = false;
    }
}

/// The scene's hub with the players' lists, the battle controller and a camera rig of its own
/// (the battle camera moves; the pictures are taken by a fixed camera instead).
PlayerController* Hub() {
  GameObject* hubGo = GameObject::Create("Controller");
  hubGo->SetActive(false);
  Controller* hub = hubGo->AddComponent<Controller>();
  PlayerController* players = hubGo->AddComponent<PlayerController>();
  hub->playerController = players;
  hub->battleController = hubGo->AddComponent<BattleController>();
  GameObject* rig = GameObject::Create("MainCamParent");
  GameObject* camGo = GameObject::Create("Battle Camera", &rig->transform());
  auto* cam = hubGo->AddComponent<Cam::CameraController>();
  cam->mainCamParent = &rig->transform();
  cam->mainCamera = camGo->AddComponent<Camera>();
  cam->mainCamera->SetEnabled(false);
  hub->cameraController = cam;
  hubGo->SetActive(true);
  return players;
}

PlayerView* Spawn(PlayerController& players, const char* troop, bool self, const Vec3& at) {
  GameObject* tmpl = Resources::Load(SoldierBuilder::PathOf(troop));
  if (!tmpl) {
    std::fprintf(stderr, "no soldier template %s\n", troop);
    return nullptr;
  }
  GameObject* u = World::Get().Instantiate(*tmpl);
  u->SetName(std::string(self ? "Blue" : "Red") + troop);
  u->transform().SetPosition(at);
  // The sides face each other along z, as on a level; targets are chosen by lane (x).
  u->transform().SetRotation(Quat::Euler(0, self ? 0 : 180, 0));
  PlayerView* v = u->GetComponent<PlayerView>();
  if (!v) {
    std::fprintf(stderr, "%s has no PlayerView\n", troop);
    return nullptr;
  }
  v->self = self;
  SoldierBuilder::ApplySide(*u, self);
  (self ? players.selfPlayers : players.opponentPlayerViews).emplace_back(v);
  return v;
}

/// One unit's state: flags (F fallen, U got up and waiting to be upright, R fully recovered,
/// D dead), the hips muscle's height and ground position, how far the animated character stands
/// from the body (horizontally), the heights of the two weapon holders, and whether the ragdoll
/// is simulated or follows its animation.
void PrintUnit(const PlayerView& v) {
  const PlayerPuppetBehaviour* b = v.playerPuppetBehaviour.get();
  const Puppet* p = v.puppet.get();
  Vec3 hips{NAN, NAN, NAN};
  float drift = NAN;
  if (p && p->muscleCount() > 0)
    if (const Transform* h = p->muscles()[0].transform.get()) {
      hips = h->position();
      Vec3 d = hips - v.targetRoot()->position();
      d.y = 0;
      drift = d.Length();
    }
  const Transform* h1 = v.holder1.get();
  const Transform* h2 = v.holder2.get();
  std::printf("  %-16s %c%c%c%c hips %5.2f at (%5.1f %5.1f) drift %4.2f holders %6.2f %6.2f %s\n",
              v.gameObject().name().c_str(), b && b->hasFallen ? 'F' : '-', b && b->hasGotUp ? 'U' : '-',
              b && b->fullyRecovered ? 'R' : '-', v.isDead ? 'D' : '-', hips.y, hips.x, hips.z, drift,
              h1 ? h1->position().y : NAN, h2 ? h2->position().y : NAN,
              p && !p->isFollowing() ? "sim" : "follow");
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!Parse(argc, argv, opt)) {
    std::fprintf(stderr,
                 "usage: %s --out DIR [--frames 480] [--every 12] [--kill] [--pair swords|boxer|both]\n"
                 "       [--blue TROOP --red TROOP] [--gap METRES] [--line N] [--first F] [--seed S] "
                 "[--still] [--lod on|off] [--army N]\n"
                 "       [--width 800] [--height 450] [--zoom 1] [--top METRES] [--centre Z]\n",
                 argv[0]);
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ZEN_ASSETS", ZEN_SOURCE_ASSETS, 0);
  std::error_code ec;
  std::filesystem::create_directories(opt.out, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", opt.out.c_str(), ec.message().c_str());
    return 1;
  }

  Window window;
  WindowConfig cfg;
  cfg.title = "Battle frames";
  cfg.headless = true;
  cfg.width = opt.width;
  cfg.height = opt.height;
  cfg.highDpi = false;
  if (!window.Open(cfg)) return 1;

  Time::Reset();
  GlobalData::isGameOver = false;
  Controller::self = nullptr;
  auto world = std::make_unique<World>();
  world->MakeCurrent();
  world->GetOrAddSubsystem<PuppetSystem>().SetLevelOfDetail(opt.lod);
  Renderer& renderer = world->GetOrAddSubsystem<Renderer>();
  renderer.drawEveryFrame = false;  // software GL: draw only the frames we keep
  ConfigureGameLayers();
  EquipSoldierTemplates();
  Random::InitState(opt.seed);
  Field(*world);
  PlayerController* players = Hub();

  // From the side, as close as keeps a 6 m throw either way in the picture; with both pairs the
  // second stands in lane x = 6, behind the first.
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  constexpr float kFov = 45;
  if (opt.army > 0) {
    const Vec3 look{0, 0, 0};
    cam->transform().SetPosition(look + Vec3{-20, 21, -24} * (1 / opt.zoom));
    cam->transform().LookAt(look);
  } else if (opt.top > 0) {
    // From the side and a little above, far enough back that the 45 degree view spans the ground
    // to `top` with a metre to spare at either end, and both lines with two metres to spare.
    const float tanHalf = std::tan(kFov / 2 * 3.14159265f / 180);
    const float aspect = float(opt.width) / float(opt.height);
    const Vec3 look{0, opt.top / 2, opt.centre};
    const float wide = opt.gap / 2 + std::fabs(opt.centre) + 2;
    const float back = std::max((opt.top + 2) / 2 / tanHalf, wide / (tanHalf * aspect));
    cam->transform().SetPosition(look + Vec3{-back, 2.5f, 0});
    cam->transform().LookAt(look);
  } else {
    const Vec3 look{0, 0.5f + 0.4f * (1 - 1 / opt.zoom), opt.centre};
    cam->transform().SetPosition(look + (Vec3{-11.5f, 2.6f, opt.centre} - look) * (1 / opt.zoom));
    cam->transform().LookAt(look);
  }
  auto* camera = cam->AddComponent<Camera>();
  camera->SetFieldOfView(kFov);
  camera->SetBackgroundColor(Color::Hex(0x9fcbe8));
  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetRotation(Quat::Euler(50, -30, 0));
  sun->AddComponent<Light>()->shadowStrength = 0.5f;

  // Refs: a unit's object may be destroyed during the run.
  std::vector<Ref<PlayerView>> units;
  const float half = opt.gap / 2;
  if (opt.army > 0) {
    static const char* const kTroops[] = {"Swordsman",    "Clubber",     "Boxer",
                                          "ShieldBearer", "Pitchforker", "Samurai"};
    for (int i = 0; i < 2 * opt.army; ++i) {
      const bool self = i % 2 == 0;
      const int k = i / 2, row = k / 20, col = k % 20;
      const Vec3 at{(float(col) - 9.5f) * 1.6f + (row % 2 ? 0.4f : 0.f), 0,
                    (2.f + float(row) * 1.6f) * (self ? -1.f : 1.f)};
      units.emplace_back(Spawn(*players, kTroops[(k + row) % 6], self, at));
    }
  } else if (!opt.blue.empty()) {
    units.emplace_back(Spawn(*players, opt.blue.c_str(), true, {0, 0, -half}));
    for (int i = 0; i < opt.line; ++i)
      units.emplace_back(Spawn(*players, opt.red.c_str(), false, {0, 0, half + 1.3f * float(i)}));
  } else if (opt.pair != "boxer") {
    units.emplace_back(Spawn(*players, "Swordsman", true, {0, 0, -half}));
    units.emplace_back(Spawn(*players, "Swordsman", false, {0, 0, half}));
  }
  if (opt.blue.empty() && opt.pair != "swords") {
    const float lane = opt.pair == "both" ? 6.f : 0.f;
    units.emplace_back(Spawn(*players, "Boxer", true, {lane, 0, -half}));
    units.emplace_back(Spawn(*players, "ShieldBearer", false, {lane, 0, half}));
  }
  for (const Ref<PlayerView>& v : units)
    if (!v) return 1;
  // Knock-overs: hp enough to survive every hit of the run, so each fall ends in getting up.
  // Kill: the first hit on the first red unit is deadly.
  if (opt.army == 0) {
    for (const Ref<PlayerView>& v : units) v->hp = opt.kill ? 100 : 10000;
    if (opt.kill) units[1]->hp = 1;
  }

  // Let the templates settle into their stance, then start the battle.
  for (int i = 0; i < 30; ++i) world->Frame(kFrame);
  GlobalData::isInGamePlay = true;
  GameController::OnGameStart.Invoke();
  if (opt.still)
    for (const Ref<PlayerView>& v : units)
      if (v && !v->self) v->isToAttack = false;

  std::printf("flags: F fallen, U got up, R fully recovered, D dead; sim: ragdoll simulated\n");
  int picture = 0;
  for (int f = 0; f <= opt.frames; ++f) {
    const bool keep = f >= opt.first && (f - opt.first) % opt.every == 0;
    if (keep) renderer.RequestFrame();
    world->Frame(kFrame);
    if (!keep) continue;
    char name[64];
    std::snprintf(name, sizeof name, "frame_%03d.png", picture++);
    if (!ScreenCapture::SavePng((std::filesystem::path(opt.out) / name).string())) return 1;
    std::printf("%s t=%5.2f\n", name, float(f) * kFrame);
    if (opt.army > 0) {
      int alive = 0, down = 0, simulated = 0;
      for (const Ref<PlayerView>& v : units) {
        if (!v) continue;
        alive += !v->isDead;
        down += !v->isDead && v->playerPuppetBehaviour && v->playerPuppetBehaviour->hasFallen;
        simulated += v->puppet && v->puppet->isSimulated();
      }
      const auto& puppets = world->GetOrAddSubsystem<PuppetSystem>();
      std::printf("  alive %d, lying %d, ragdolls simulated %d, in the physics world %d\n", alive, down,
                  simulated, puppets.inWorldCount());
      continue;
    }
    for (const Ref<PlayerView>& v : units) {
      if (v)
        PrintUnit(*v);
      else
        std::printf("  (destroyed)\n");
    }
  }
  std::fflush(stdout);
  GlobalData::isInGamePlay = false;
  world.reset();
  Controller::self = nullptr;
  GameController::OnGameStart.Clear();
  BattleController::OnVictory.Clear();
  window.Close();
  return 0;
}
