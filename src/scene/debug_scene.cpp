/*
 * Builds a flat test field, clones one soldier per kind onto the same spot, and switches on the
 * flag of the chosen kind before DebugLevel wakes. A pusher in front of the opponent gets its push
 * target from that kind's slot. The space key and the automation step both work by setting the
 * pusher's `trigger`, and the automation callbacks reach the pusher through `gDebug`. The unit
 * core has to be on the templates before they are cloned.
 */
#include "scene/debug_scene.h"

#include <nlohmann/json.hpp>

#include "battle/battle_controller.h"
#include "battle/debug_level.h"
#include "battle/player_puppet_behaviour.h"
#include "battle/player_view.h"
#include "battle/soldier_builder.h"
#include "core/controller.h"
#include "core/layers.h"
#include "levels/game_layers.h"
#include "levels/player_controller.h"
#include "platform/app/automation.h"
#include "platform/audio/audio_listener.h"
#include "platform/input/input.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/puppet/puppet.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/data_reader.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "scene/battle_scene.h"

using zen::Color;
using zen::GameObject;
using zen::Vec3;

namespace {

// The row number is also the index into DebugLevel's `flags()` and `opponents`, so rows cannot be
// reordered here alone.
struct DebugKind {
  const char* name;   // DebugLevel's flag without "active"
  const char* troop;  // the roster's troop it shows
};

// In DebugLevel's order of priority. No troop of the roster is a slender man: the tall, thin
// pitchforker stands in.
constexpr DebugKind kKinds[DebugLevel::COUNT] = {
    {"Shiledman", "ShieldBearer"},
    {"Clubber", "Clubber"},
    {"Stoner", "StoneThrower"},
    {"Potionseller", "PoisonThrower"},
    {"Mage", "Sorcerer"},
    {"Archer", "Archer"},
    {"Samurai", "Samurai"},
    {"Spearman", "SpearThrower"},
    {"BalloonShooter", "BalloonArcher"},
    {"Berserker", "Berserker"},
    {"BombCarrier", "BombCarrier"},
    {"BoarRider", "BoarRider"},
    {"Slenderman", "Pitchforker"},
};

/// Space pushes the opponent over.
class DebugPushKey : public zen::Behaviour {
 public:
  zen::Ref<PlayerDebug> debug;
  void Update() override {
    if (zen::Input::GetKeyDown(zen::KeyCode::Space))
      if (PlayerDebug* d = debug.get()) d->trigger = true;
  }
};

// Set at the end of the build and looked up anew on each automation call, since those callbacks
// capture nothing; they test it for null.
zen::Ref<PlayerDebug> gDebug;

void BuildField() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({-7, 3.2f, 0.5f});
  // Aims one unit above the opponent's spot at (0, 0, 4), so the body rather than the feet is in
  // the middle of the picture.
  cam->transform().LookAt(Vec3{0, 1, 4});
  auto* camera = cam->AddComponent<zen::Camera>();
  camera->SetBackgroundColor(Color::Hex(0x8ccff0));
  cam->AddComponent<zen::AudioListener>();
  GameObject* sun = GameObject::Create("Directional Light");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<zen::Light>();
  zen::MeshBuilder b;
  b.SetColor(Color::Hex(0x7cc26b)).Plane(40, 40, 8);
  GameObject* ground = GameObject::Create("Ground");
  ground->SetLayer(Layers::GROUND);
  ground->AddComponent<zen::MeshRenderer>(b.Build("DebugGround"),
                                          zen::Material::Create(Color::White(), "Ground"));
  auto* box = ground->AddComponent<zen::BoxCollider>();
  box->SetSize({40, 1, 40});
  // Centred half its height below zero, so the top face lies at y = 0, the height of the
  // navigation quad.
  box->SetCenter({0, -0.5f, 0});
  zen::NavBuildInput field;
  // Two triangles sharing the edge from vertex 0 to vertex 2; corners at 20 either way match the
  // 40-unit collider.
  field.vertices = {{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}};
  field.indices = {0, 1, 2, 0, 2, 3};
  if (!zen::World::Get().GetOrAddSubsystem<zen::NavSystem>().Bake(field, {}))
    zen::Log::Error("debug scene: the field could not be baked");
}

}  // namespace

// Accepts either name of a row by exact, case-sensitive match: "Potionseller" and "PoisonThrower"
// both give 3. Anything else gives -1.
int DebugKindIndex(std::string_view kind) {
  for (int i = 0; i < DebugLevel::COUNT; ++i)
    if (kind == kKinds[i].name || kind == kKinds[i].troop) return i;
  return -1;
}

// Lists the flag names only; the troop names that DebugKindIndex also takes are left out.
std::string DebugKindNames() {
  std::string s;
  for (const DebugKind& k : kKinds) s += std::string(s.empty() ? "" : ", ") + k.name;
  return s;
}

// An unknown `kind` does not stop the build: no flag is set and the pusher is left without a
// target.
void BuildDebugScene(zen::World& world, const std::string& kind) {
  world.MakeCurrent();
  ConfigureGameLayers();
  BuildField();
  GameObject* hubGo = GameObject::Create("Controller");
  // Kept inactive until the hub's fields are set, so its components wake with them in place.
  hubGo->SetActive(false);
  Controller* hub = hubGo->AddComponent<Controller>();
  hub->playerController = hubGo->AddComponent<PlayerController>();
  hub->battleController = hubGo->AddComponent<BattleController>();
  hubGo->SetActive(true);
  EquipSoldierTemplates();

  // The thirteen prepared opponents, facing the camera's side; DebugLevel shows the chosen one.
  GameObject* levelGo = GameObject::Create("DebugLevel");
  levelGo->SetActive(false);
  auto* level = levelGo->AddComponent<DebugLevel>();
  for (int i = 0; i < DebugLevel::COUNT; ++i) {
    // A troop without a template leaves its slot empty, which is why the slot is tested again
    // before the pusher uses it.
    GameObject* tmpl = zen::Resources::Load(SoldierBuilder::PathOf(kKinds[i].troop));
    if (!tmpl) continue;
    GameObject* u = zen::Instantiate(*tmpl, Vec3{0, 0, 4}, zen::Quat::Euler(0, 180, 0));
    SoldierBuilder::ApplySide(*u, false);
    level->opponents[size_t(i)] = u;
  }
  const int chosen = DebugKindIndex(kind);
  // Has to happen before the activation below, so that DebugLevel finds its flag set when it
  // wakes.
  if (chosen >= 0) *level->flags()[size_t(chosen)] = true;
  levelGo->SetActive(true);

  GameObject* pusher = GameObject::Create("PlayerDebug");
  pusher->transform().SetPosition({0, 1, 2});
  auto* debug = pusher->AddComponent<PlayerDebug>();
  if (chosen >= 0 && level->opponents[size_t(chosen)]) {
    PlayerView* v = level->opponents[size_t(chosen)]->GetComponent<PlayerView>();
    debug->playerView = v;
    // A push sized for a soldier: the default 20000 would throw it off the field.
    debug->force = 250;
    debug->force2 = 100;
    debug->unpin = 10;
    // Index 7 needs at least eight muscles; with fewer, or without a puppet, `rb2` keeps its
    // default.
    if (zen::Puppet* p = v ? v->puppet.get() : nullptr; p && p->muscleCount() > 7)
      debug->rb2 = p->muscles()[7].rigidbody.get();
  }
  gDebug = debug;
  pusher->AddComponent<DebugPushKey>()->debug = debug;

  zen::Automation::RegisterStep("debug_push", [](const nlohmann::json& arg, zen::StepContext& ctx) {
    // {"debug_push": {"force": 250}}: the push of the pusher's key, optionally with another force.
    const zen::DataReader r = ctx.Read();
    if (!arg.is_object()) {
      r.Fail("debug_push", "takes {} or {\"force\": newtons}");
      return zen::StepStatus::Failed;
    }
    // -1 stands for "no force given". It lies outside the accepted 0 to 20000, so an explicit 0 is
    // still applied.
    float force = -1;
    if (!r.Known(ctx.options, {}) || !r.Known(arg, {"force"}) || !r.Float(arg, "force", force, 0, 20000))
      return zen::StepStatus::Failed;
    PlayerDebug* d = gDebug.get();
    if (!d) {
      ctx.error = "debug_push needs the debug scene";
      return zen::StepStatus::Failed;
    }
    // The new force stays on the pusher: after {"force": 400}, a later {} or press of space starts
    // from 400, not 250.
    if (force >= 0) d->force = force;
    // The step is done as soon as the trigger is set and does not wait for a fall; read `fallen`
    // in the "debug" state for the outcome.
    d->trigger = true;
    return zen::StepStatus::Done;
  });
  // Each link may be missing, so the state then reports an empty opponent name and `fallen` as
  // false instead of failing.
  zen::Automation::RegisterState("debug", [](nlohmann::json& state) {
    PlayerDebug* d = gDebug.get();
    PlayerView* v = d ? d->playerView.get() : nullptr;
    PlayerPuppetBehaviour* ragdoll = v ? v->playerPuppetBehaviour.get() : nullptr;
    state["debug"] = {{"opponent", v ? v->name() : ""}, {"fallen", ragdoll && ragdoll->hasFallen}};
  });
}
