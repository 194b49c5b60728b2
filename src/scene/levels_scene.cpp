#include "scene/levels_scene.h"

#include "battle/soldier_builder.h"
#include "battle/troop_roster_data.h"
#include "camera/motion.h"
#include "core/controller.h"
#include "core/layers.h"
#include "economy/economy_hooks.h"
#include "levels/deploy_button_view.h"
#include "levels/deployment_settings.h"
#include "levels/draw_controller.h"
#include "levels/environment_controller.h"
#include "levels/environment_data.h"
#include "levels/game_layers.h"
#include "levels/level_controller.h"
#include "levels/level_data.h"
#include "levels/player_controller.h"
#include "platform/nav/nav_mesh_source.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/box_collider.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_process_volume.h"
#include "platform/scene/resources.h"
#include "scene/in_game_display_builder.h"
#include "scene/levels_automation.h"
#include "ui/ui_controller.h"
#include "ui/ui_game_currency_balance.h"
#include "ui/ui_game_play.h"

namespace {

using zen::GameObject;
using zen::Vec3;

void RegisterOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  ConfigureGameLayers();
  LevelData::RegisterTemplates();
  EnvironmentData::RegisterTemplates();
  if (!zen::Resources::IsRegistered(SoldierBuilder::PathOf(TroopRosterData::Get().troops.empty()
                                                               ? std::string_view("Swordsman")
                                                               : TroopRosterData::Get().troops[0].name)))
    RegisterSoldierTemplates();
  RegisterLevelsAutomation();
}

// The ground the drawing's ray cast hits, the navigation surface the units walk on, and the dead
// zones just outside the field's edges.
void BuildBattlefield(float half) {
  GameObject* field = GameObject::Create("Battlefield");
  field->SetActive(false);
  field->SetLayer(Layers::GROUND);
  zen::BoxCollider* ground = field->AddComponent<zen::BoxCollider>();
  ground->SetSize({2 * half, 1, 2 * half});
  ground->SetCenter({0, -0.5f, 0});
  zen::NavMeshSource* walk = field->AddComponent<zen::NavMeshSource>();
  walk->center = {0, -0.5f, 0};
  walk->size = {2 * half, 1, 2 * half};
  zen::NavMeshSurface* surface = field->AddComponent<zen::NavMeshSurface>();
  surface->collectChildrenOnly = false;

  struct Zone {
    const char* name;
    Vec3 center, size;
  };
  const float t = 4, h = 6;
  const Zone zones[] = {
      {"DeadZoneLeft", {-half - t * 0.5f, 0, 0}, {t, h, 2 * half + 2 * t}},
      {"DeadZoneRight", {half + t * 0.5f, 0, 0}, {t, h, 2 * half + 2 * t}},
      {"DeadZoneBack", {0, 0, -half - t * 0.5f}, {2 * half, h, t}},
      {"DeadZoneFront", {0, 0, half + t * 0.5f}, {2 * half, h, t}},
  };
  for (const Zone& z : zones) {
    GameObject* go = GameObject::Create(z.name, &field->transform());
    go->SetLayer(Layers::DEAD);
    go->transform().SetLocalPosition(z.center);
    zen::BoxCollider* box = go->AddComponent<zen::BoxCollider>();
    box->SetSize(z.size);
    box->SetTrigger(true);
  }
  field->SetActive(true);
}

// The stroke on the ground, the cursor marker and the drawing area's far border.
struct DrawingLooks {
  zen::LineRenderer* stroke;
  GameObject* cursor;
  GameObject* border;
};

DrawingLooks BuildDrawingLooks(const DeploymentSettings& s) {
  GameObject* line = GameObject::Create("DrawLine");
  zen::LineRenderer* stroke = line->AddComponent<zen::LineRenderer>();
  stroke->startWidth = stroke->endWidth = 0.32f;
  stroke->SetColors(zen::Color::Hex(0xffffff, 0.95f), zen::Color::Hex(0xfff3b0, 0.95f));

  zen::MeshBuilder dot;
  dot.SetColor(zen::Color::Hex(0xffffff)).Cylinder(0.18f, 0.04f, 10);
  GameObject* cursor = GameObject::Create("DrawCursor");
  cursor->AddComponent<zen::MeshRenderer>(dot.Build("DrawCursor"),
                                          zen::Material::Create(zen::Color::White(), "DrawCursor"));
  cursor->transform().SetPosition({0, -5, 0});

  // A dashed border where the drawing area ends on the enemy's side. The cursor goes with it, so
  // that neither stays on the field once the battle runs.
  GameObject* border = GameObject::Create("DeployBorder");
  cursor->transform().SetParent(&border->transform(), true);
  zen::MeshBuilder dashes;
  dashes.SetColor(zen::Color::Hex(0xffffff));
  float x0 = std::min(s.minXToDraw, -s.minXToDraw), x1 = std::max(s.minXToDraw, -s.minXToDraw);
  float zFar = std::max(s.minZToDraw, s.maxZToDraw);
  for (float x = x0 + 0.4f; x < x1; x += 1.2f) {
    dashes.SetTransform(Vec3{x, 0.03f, zFar});
    dashes.Box({0.7f, 0.03f, 0.16f});
  }
  auto mat = zen::Material::Create(zen::Color(1, 1, 1, 0.8f), "DeployBorder");
  border->AddComponent<zen::MeshRenderer>(dashes.Build("DeployBorder"), mat);
  border->SetActive(false);
  return {stroke, cursor, border};
}

// A few low-poly clouds far beyond the field, each turning its face to the camera.
void BuildClouds() {
  GameObject* root = GameObject::Create("Clouds");
  struct Cloud {
    Vec3 at;
    float scale;
  };
  // Low over the far land, where the battle camera's strip of sky shows them.
  const Cloud clouds[] = {{{-150, 24, 330}, 1.3f}, {{-40, 30, 380}, 1.7f}, {{70, 20, 300}, 1.0f},
                          {{170, 27, 360}, 1.5f},  {{260, 18, 280}, 1.0f}, {{-260, 19, 270}, 1.1f}};
  // Puffs of one cloud in the billboard's own plane (it faces the camera upside down, so the
  // flat base lies at local +y).
  struct Puff {
    float x, y, r;
  };
  const Puff puffs[] = {{0, -4, 9}, {-9, 0, 6.5f}, {9, 0, 7}, {-16, 2.5f, 4.5f}, {16, 2.5f, 4}, {4, -9, 6}};
  zen::MeshBuilder shape;
  shape.SetColor(zen::Color::Hex(0xffffff));
  for (const Puff& p : puffs) {
    shape.SetTransform(Vec3{p.x, p.y, 0}, zen::Quat::Euler(90, 0, 0));
    shape.Cylinder(p.r, 0.5f, 14);
  }
  auto mesh = shape.Build("Cloud");
  auto material = zen::Material::Create(zen::Color(1, 1, 1, 0.92f), "Cloud");
  material->SetUnlit(true);  // a cloud is bright from every side
  int i = 0;
  for (const Cloud& c : clouds) {
    GameObject* go = GameObject::Create("Cloud_" + std::to_string(i++), &root->transform());
    go->transform().SetPosition(c.at);
    go->transform().SetLocalScale(Vec3{c.scale, c.scale, c.scale});
    go->AddComponent<zen::MeshRenderer>(mesh, material);
    go->AddComponent<Billboard>();
  }
}

}  // namespace

void BuildLevelsPart(zen::World& world, Controller& hub) {
  world.MakeCurrent();
  RegisterOnce();
  const DeploymentSettings& settings = DeploymentSettings::Get();
  const TroopRosterData& roster = TroopRosterData::Get();

  // The environment brings its own ground.
  if (GameObject* old = GameObject::Find("Ground")) old->SetActive(false);
  BuildBattlefield(settings.fieldHalfSize);
  BuildClouds();
  GameObject* volumeGo = GameObject::Create("PostProcessVolume");
  zen::PostProcessVolume* volume = volumeGo->AddComponent<zen::PostProcessVolume>();

  std::vector<DeployTroop> troops;
  for (const TroopDef& t : roster.troops) troops.push_back({t.name, t.accent, t.maxInk});
  InGameDisplay display = InGameDisplayBuilder::Build(troops);
  DrawingLooks looks = BuildDrawingLooks(settings);
  display.controller->line = looks.border;

  // The controllers join the hub; the environment comes before the level so that the level's
  // navigation bake sees the scenery.
  GameObject& go = hub.gameObject();
  EnvironmentController* env = go.AddComponent<EnvironmentController>();
  env->maxEnvironment = settings.maxEnvironment;
  env->volume = volume;
  env->cameraDayColor = settings.cameraDayColor;
  env->cameraNightColor = settings.cameraNightColor;

  PlayerController* players = go.AddComponent<PlayerController>();
  players->playerPrefabNames = roster.TemplateNames();
  players->selfPlayerMaterial = SoldierBuilder::BodyMaterial(true);
  players->opponentPlayerMaterial = SoldierBuilder::BodyMaterial(false);
  players->selfColor = zen::Gradient(roster.player.body, roster.player.body.WithAlpha(0));
  players->opponentColor = zen::Gradient(roster.enemy.body, roster.enemy.body.WithAlpha(0));

  DrawController* draw = go.AddComponent<DrawController>();
  draw->inkParent = display.inkParent;
  draw->inkFill = display.inkFill;
  draw->totalInkFill = display.totalInkFill;
  draw->lineRenderer = looks.stroke;
  draw->canvas = display.canvas;
  draw->debugCube = looks.cursor;
  draw->unitFullMessage = display.unitFullMessage;
  draw->drawHereText = display.drawHereText;
  draw->groundLayer = 1 << Layers::GROUND;
  draw->zOffset = settings.zOffset;
  draw->minDistanceToDraw = settings.minDistanceToDraw;
  draw->maxDistance = settings.maxDistance;
  draw->minXToDraw = settings.minXToDraw;
  draw->minZToDraw = settings.minZToDraw;
  draw->maxZToDraw = settings.maxZToDraw;

  LevelController* levels = go.AddComponent<LevelController>();
  levels->maxLevel = settings.maxLevel;
  for (DeployButtonView* b : display.buttons) levels->buttons.emplace_back(b);

  hub.environmentController = env;
  hub.playerController = players;
  hub.drawController = draw;
  hub.levelController = levels;
  hub.uiController = display.controller;
  // The buttons read their locks from the level controller when they are enabled.
  display.root->SetActive(true);

  // The score and coin calls of the economy reach the in-game display.
  auto& h = EconomyHooks::Get();
  h.hasInGameDisplay = [] { return bool(UIGamePlayScore::Instance); };
  h.showScore = [](int score) { UIGamePlayScore::UpdateCurrentScore(score); };
  h.refreshCoins = [] {
    Controller* c = Controller::self.get();
    UIController* ui = c ? c->uiController.get() : nullptr;
    if (ui && ui->gameCurrencyBalance) ui->gameCurrencyBalance->ManualUpdateCurrency();
  };
}
