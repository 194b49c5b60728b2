/*
 * Equips the soldier templates for fighting and builds the battle's share of a scene: the battle
 * controller, the camera rigs with their spectator controls, and slow motion. BuildBattlePart is
 * the entry point; it makes the given world current, registers the automation and demo steps,
 * equips the templates, and then hangs the controllers on the hub's own game object. The rig
 * builder creates two camera rigs and an overlay canvas, then hands the pieces the camera
 * controller works with to it through its fields. Both spectator buttons lead back to that
 * controller's single toggle method.
 */
#include "scene/battle_scene.h"

#include "battle/battle_controller.h"
#include "battle/melee_equipment.h"
#include "battle/player_approach_view.h"
#include "battle/player_view.h"
#include "battle/player_weapon_view.h"
#include "battle/ranged_equipment.h"
#include "battle/soldier_builder.h"
#include "battle/troop_roster_data.h"
#include "camera/camera_controller.h"
#include "camera/pan_zoom.h"
#include "camera/slow_motion.h"
#include "camera/virtual_joystick.h"
#include "core/controller.h"
#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/canvas/image.h"
#include "platform/canvas/rect_transform.h"
#include "platform/canvas/text.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/resources.h"
#include "platform/scene/transform.h"
#include "scene/battle_automation.h"
#include "scene/battle_demo.h"

namespace {

using zen::GameObject;
using zen::Vec2;
using zen::Vec3;

// The drawing view: from high and far back the whole drawing area fits the band between the top
// bar and the buttons of a portrait screen (its near edge is no wider on screen than its far edge
// by much), with the enemy's army above it.
constexpr Vec3 PREGAME_RIG_POSITION{0, 0, -1.5f};
constexpr Vec3 PREGAME_RIG_ANGLES{42, 0, 0};
// Local to the rig, so the rig's 42 degree pitch swings the camera up and back: 40 * sin 42 is
// about 26.8 high, and -1.5 - 40 * cos 42 puts it near z = -31.2. Changing the rig angle therefore
// moves the camera as well as turning it.
constexpr Vec3 PREGAME_CAMERA_POSITION{0, 0, -40};
// The battle camera's lens: with the battle pose about 37 m from the fight, 45 degrees (vertical)
// shows a soldier some 55 px tall on a 960 px screen and the whole fight across its width.
constexpr float MAIN_CAMERA_FIELD_OF_VIEW = 45;

constexpr int SPECTATOR_CANVAS_ORDER = 5;

// Both anchors are the same point, so the size delta is the disc's full size and does not stretch
// with the parent.
zen::Image* Disc(const char* name, zen::Transform* parent, float size, Vec2 anchor, Vec2 pos,
                 zen::Color color) {
  zen::RectTransform* rt = zen::RectTransform::Create(name, parent);
  rt->SetAnchors(anchor, anchor);
  rt->SetSizeDelta({size, size});
  rt->SetAnchoredPosition(pos);
  zen::Image* img = rt->gameObject().AddComponent<zen::Image>();
  img->color = color;
  img->shape = zen::ImageShape::Circle;
  return img;
}

// The VirtualJoystick sits on the background disc. The knob is no raycast target, so a touch that
// starts on it still reaches the background beneath.
VirtualJoystick* Joystick(const char* name, zen::Transform* parent, Vec2 anchor, Vec2 pos) {
  zen::Image* bg = Disc(name, parent, 220, anchor, pos, zen::Color(1, 1, 1, 0.25f));
  zen::Image* knob = Disc("Knob", &bg->transform(), 90, {0.5f, 0.5f}, {}, zen::Color(1, 1, 1, 0.7f));
  knob->raycastTarget = false;
  VirtualJoystick* js = bg->gameObject().AddComponent<VirtualJoystick>();
  js->bgImg = bg;
  js->jsImg = knob;
  return js;
}

zen::Button* SmallButton(const char* name, zen::Transform* parent, Vec2 anchor, Vec2 pos, const char* text) {
  zen::RectTransform* rt = zen::RectTransform::Create(name, parent);
  rt->SetAnchors(anchor, anchor);
  rt->SetSizeDelta({150, 70});
  rt->SetAnchoredPosition(pos);
  zen::Image* img = rt->gameObject().AddComponent<zen::Image>();
  // Dark and nearly opaque: it reads on the bright sky and on the night sky alike.
  img->color = zen::Color::Hex(0x2b2d42, 0.9f);
  img->shape = zen::ImageShape::RoundedRect;
  img->radius = 20;
  // The label's anchors span the whole button with zero offsets, so the text stays centred if the
  // button is resized. It takes no raycasts, which leaves presses to the button's own image.
  zen::RectTransform* lt = zen::RectTransform::Create("Label", &rt->transform());
  lt->SetAnchors({0, 0}, {1, 1});
  lt->SetOffsetMin({0, 0});
  lt->SetOffsetMax({0, 0});
  zen::Text* label = lt->gameObject().AddComponent<zen::Text>();
  label->SetText(text);
  label->fontSize = 30;
  label->color = zen::Color::White();
  label->alignment = zen::TextAnchor::MiddleCenter;
  label->raycastTarget = false;
  return rt->gameObject().AddComponent<zen::Button>();
}

// The battle rig takes over the scene's main camera; the spectator rig waits inactive.
Cam::CameraController* BuildCameraRigs(Controller& hub) {
  GameObject* rig = GameObject::Create("MainCamParent");
  rig->transform().SetPosition(PREGAME_RIG_POSITION);
  rig->transform().SetEulerAngles(PREGAME_RIG_ANGLES);
  // An existing main camera is reused; one is created and tagged only when the scene has none.
  GameObject* camGo = GameObject::Find("Main Camera");
  if (!camGo) {
    camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->AddComponent<zen::Camera>();
  }
  // The pose under the rig is set outright in the next two lines, so whatever position and
  // rotation a reused camera had is dropped.
  camGo->transform().SetParent(&rig->transform(), false);
  camGo->transform().SetLocalPosition(PREGAME_CAMERA_POSITION);
  camGo->transform().SetLocalRotation(zen::Quat{});
  zen::Camera* mainCamera = camGo->GetComponent<zen::Camera>();
  // An object found by name may lack the camera component, and the lines below dereference it.
  if (!mainCamera) mainCamera = camGo->AddComponent<zen::Camera>();
  mainCamera->SetFieldOfView(MAIN_CAMERA_FIELD_OF_VIEW);
  PanZoom* zoom = camGo->AddComponent<PanZoom>();
  zoom->mainCamera = mainCamera;

  // The position lives on the outer object and the 20 degree tilt on the inner one, so the rig can
  // be moved without the tilt affecting its axes. Only the inner object is deactivated, which
  // takes the camera below it out of use while the base stays active.
  GameObject* base = GameObject::Create("SpectatorCamParentP");
  base->transform().SetPosition({0, 6, -18});
  GameObject* pitch = GameObject::Create("SpectatorCamParent", &base->transform());
  pitch->transform().SetLocalEulerAngles({20, 0, 0});
  GameObject* specCamGo = GameObject::Create("SpectatorCamera", &pitch->transform());
  zen::Camera* specCam = specCamGo->AddComponent<zen::Camera>();
  pitch->SetActive(false);

  // The spectator controls: the mode button, and a section with the two joysticks and the way back.
  zen::Canvas* canvas = zen::Canvas::Create("SpectatorCanvas");
  canvas->sortOrder = SPECTATOR_CANVAS_ORDER;
  canvas->matchWidthOrHeight = 0.5f;
  canvas->gameObject().AddComponent<zen::GraphicRaycaster>();
  zen::Transform* c = &canvas->transform();
  zen::Button* modeButton = SmallButton("SpectatorModeButton", c, {1, 1}, {-95, -60}, "VIEW");
  zen::RectTransform* sectionRt = zen::RectTransform::Create("SpectatorSection", c);
  sectionRt->SetAnchors({0, 0}, {1, 1});
  sectionRt->SetOffsetMin({0, 0});
  sectionRt->SetOffsetMax({0, 0});
  GameObject* section = &sectionRt->gameObject();
  VirtualJoystick* mover = Joystick("CameraMoverJs", &sectionRt->transform(), {0, 0}, {170, 170});
  VirtualJoystick* rotator = Joystick("CameraRotatorJs", &sectionRt->transform(), {1, 0}, {-170, 170});
  // Shares the corner and offset of the mode button, so the two would overlap if the section and
  // the mode button were shown together.
  zen::Button* backButton =
      SmallButton("SpectatorBackButton", &sectionRt->transform(), {1, 1}, {-95, -60}, "BACK");
  section->SetActive(false);
  modeButton->gameObject().SetActive(false);  // offered once the battle runs

  GameObject& hubGo = hub.gameObject();
  Cam::CameraController* cam = hubGo.AddComponent<Cam::CameraController>();
  cam->mainCamParent = &rig->transform();
  cam->mainCamera = mainCamera;
  cam->spectatorCamParent = &pitch->transform();
  cam->spectatorCamParentP = &base->transform();
  cam->spectatorCamera = specCam;
  cam->cameraMoverJs = mover;
  cam->cameraRotatorJs = rotator;
  cam->spectatorModeButton = &modeButton->gameObject();
  cam->spectatorSection = section;
  modeButton->AddPersistentListener(cam, &Cam::CameraController::ToggleSpectatorMode);
  backButton->AddPersistentListener(cam, &Cam::CameraController::ToggleSpectatorMode);
  cam->SetCameraColor(mainCamera->backgroundColor());
  return cam;
}

}  // namespace

// Safe to repeat: a template that already has a PlayerView is skipped, so its speed and equipment
// are set only the first time.
void EquipSoldierTemplates() {
  const auto& troops = TroopRosterData::Get().troops;
  // The first troop stands for the whole roster: if its path is registered, nothing more is
  // registered here, and other troops without a template are passed over in the loop.
  if (!troops.empty() && !zen::Resources::IsRegistered(SoldierBuilder::PathOf(troops.front().name)))
    RegisterSoldierTemplates();
  for (const TroopDef& troop : TroopRosterData::Get().troops) {
    const std::string path = SoldierBuilder::PathOf(troop.name);
    if (!zen::Resources::IsRegistered(path)) continue;
    GameObject* t = zen::Resources::Load(path);
    if (!t || t->GetComponent<PlayerView>()) continue;
    PlayerView* v = PlayerView::AttachTo(*t);
    v->movementSpeed = troop.movementSpeed;
    MeleeEquipment::Wire(*t, *v);
    RangedEquipment::Wire(*t, *v);
    // Tested after both Wire calls so that components they attached count. The plain approach view
    // is the fallback for a troop that is not ranged and has neither an approach nor a weapon
    // view.
    if (!t->GetComponent<PlayerApproachView>() && !t->GetComponent<PlayerWeaponView>() &&
        !RangedEquipment::IsRanged(troop.kind))
      t->AddComponent<PlayerApproachView>()->playerView = v;
  }
}

void BuildBattlePart(zen::World& world, Controller& hub) {
  // Comes first because the object creation and lookup below name no world.
  world.MakeCurrent();
  RegisterBattleAutomation();
  BattleDemo::Register();
  EquipSoldierTemplates();
  hub.battleController = hub.gameObject().AddComponent<BattleController>();
  hub.cameraController = BuildCameraRigs(hub);
  hub.gameObject().AddComponent<SlowMotion>();
}
