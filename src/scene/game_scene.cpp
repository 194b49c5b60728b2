/*
 * Builds the game scene from code: the view of the world, the long-lived navigation, sound,
 * services and economy, then the controller hub with its levels and battle parts, then the pages
 * and the overlays above them. Several builders create an object inactive, add and wire its
 * components, and only then activate it, so the components wake with their references set.
 * Overlays are children of the UI object but have canvases of their own, layered by the sort
 * orders below. Callbacks between modules are installed last and look up their targets when
 * called.
 */
#include "scene/game_scene.h"

#include <string>

#include "core/controller.h"
#include "core/dont_destroy.h"
#include "core/game_controller.h"
#include "core/loader_service.h"
#include "core/messages.h"
#include "core/navigation.h"
#include "economy/economy_hooks.h"
#include "economy/incentive_service.h"
#include "economy/purchase_manager.h"
#include "economy/score_manager.h"
#include "economy/shop_catalogue.h"
#include "economy/store_manager.h"
#include "levels/draw_controller.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/synth_clips.h"
#include "platform/canvas/button.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/canvas/rect_transform.h"
#include "platform/canvas/text.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/resources.h"
#include "scene/automation_state.h"
#include "scene/battle_scene.h"
#include "scene/house_video.h"
#include "scene/levels_scene.h"
#include "scene/menu_builder.h"
#include "scene/shop_builder.h"
#include "services/ad_service.h"
#include "services/analytics_service.h"
#include "services/social_service.h"
#include "services/sound_manager.h"
#include "ui/incentive_pop_up.h"
#include "ui/pop_up.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "ui/ui_message.h"
#include "ui/ui_sound.h"
#include "util/effect_controller.h"

namespace {

using zen::Color;
using zen::GameObject;
using zen::Transform;
using zen::Vec2;
using zen::Vec3;

// The look of the game's UI.
constexpr Color kInk = Color::Hex(0x2b2d42);
constexpr Color kPaper = Color::Hex(0xfdf6ec);
constexpr Color kGo = Color::Hex(0xf4a259);
constexpr Color kYes = Color::Hex(0x5bb878);
constexpr Color kNo = Color::Hex(0xe15554);
constexpr Color kTitle = Color::Hex(0xffffff);

// Sort orders of the canvases: pages, popups, the timed message, the loader, the scene fade.
constexpr int kPagesOrder = 0;
constexpr int kPopUpOrder = 20;
// One above the ordinary popup, so an incentive opened at the same time lies on top of it.
constexpr int kIncentiveOrder = 21;
constexpr int kMessageOrder = 30;
constexpr int kLoaderOrder = 40;
// Above all the other canvases, so a scene change hides even the loader.
constexpr int kFadeOrder = 100;

zen::RectTransform* Rect(const char* name, Transform* parent, Vec2 size, Vec2 pos = {}) {
  zen::RectTransform* rt = zen::RectTransform::Create(name, parent);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return rt;
}

// Ties the corners to the parent's with no margin, so the rect follows the parent's size. It
// replaces any size set before, and returns its argument so calls can be chained.
zen::RectTransform* Stretch(zen::RectTransform* rt) {
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
  return rt;
}

zen::Image* Panel(const char* name, Transform* parent, Color color) {
  zen::Image* img =
      Stretch(zen::RectTransform::Create(name, parent))->gameObject().AddComponent<zen::Image>();
  img->color = color;
  return img;
}

// A radius of half the side rounds a square into a disc; smaller values round the corners only.
zen::Image* Box(const char* name, Transform* parent, Vec2 size, Vec2 pos, Color color, float radius) {
  zen::Image* img = Rect(name, parent, size, pos)->gameObject().AddComponent<zen::Image>();
  img->color = color;
  img->shape = zen::ImageShape::RoundedRect;
  img->radius = radius;
  return img;
}

zen::Text* Label(const char* name, Transform* parent, Vec2 size, Vec2 pos, const std::string& text,
                 int fontSize, Color color, bool bold = true) {
  zen::Text* t = Rect(name, parent, size, pos)->gameObject().AddComponent<zen::Text>();
  t->SetText(text);
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = zen::TextAnchor::MiddleCenter;
  t->fontStyle = bold ? zen::FontStyle::Bold : zen::FontStyle::Normal;
  // Labels often lie on buttons, where they would otherwise take the press meant for the button.
  t->raycastTarget = false;
  return t;
}

// Hands back the caption as well, so a popup can change a button's text later.
struct LabelledButton {
  zen::Button* button;
  zen::Text* label;
};

// The corner radius follows the height: a button 110 high gets 33.
LabelledButton MakeButton(const char* name, Transform* parent, Vec2 size, Vec2 pos, Color color,
                          const std::string& text, int fontSize) {
  zen::Image* img = Box(name, parent, size, pos, color, size.y * 0.3f);
  zen::Button* b = img->gameObject().AddComponent<zen::Button>();
  zen::Text* label = Label("Label", &img->transform(), size, {}, text, fontSize, kTitle);
  label->effect = zen::TextEffect::Shadow;
  label->effectColor = Color(0, 0, 0, 0.25f);
  // Replaces the fixed size given above, so the caption's area follows the button.
  Stretch(label->rectTransform());
  return {b, label};
}

// Each canvas needs a raycaster of its own, or the buttons on it get no touches. The 0.5 weighs
// width and height equally when the canvas is scaled to the screen.
zen::Canvas* MakeCanvas(const char* name, Transform* parent, int sortOrder) {
  zen::Canvas* c = zen::Canvas::Create(name, parent);
  c->sortOrder = sortOrder;
  c->matchWidthOrHeight = 0.5f;
  c->gameObject().AddComponent<zen::GraphicRaycaster>();
  return c;
}

void BuildWorldView() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 14, -13});
  // From (0, 14, -13) to (0, 0, 1) is 14 down and 14 forward, so the view falls at 45 degrees.
  cam->transform().LookAt(Vec3{0, 0, 1});
  zen::Camera* camera = cam->AddComponent<zen::Camera>();
  camera->SetBackgroundColor(Color::Hex(0x8ccff0));
  cam->AddComponent<zen::AudioListener>();

  GameObject* sun = GameObject::Create("Directional Light");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<zen::Light>();

  zen::MeshBuilder ground;
  ground.SetColor(Color::Hex(0x7cc26b)).Plane(40, 40, 8);
  // The builder keeps its colour and shading for the shapes that follow, so this has to come after
  // the plane: only the hills get the darker, flat look.
  ground.SetColor(Color::Hex(0x6aa85b)).SetFlat(true);
  // A few low hills at the edges so the field reads as a place.
  ground.SetTransform(Vec3{-9, -0.4f, 8}, {}, Vec3{1, 0.4f, 1}).Sphere(3, 10, 6);
  // The centre lies below the ground and the height is squashed, so only a low cap shows.
  ground.SetTransform(Vec3{10, -0.5f, 10}, {}, Vec3{1.3f, 0.5f, 1}).Sphere(3, 10, 6);
  ground.SetTransform(Vec3{7, -0.3f, -6}, {}, Vec3{0.8f, 0.3f, 0.8f}).Sphere(3, 10, 6);
  GameObject* field = GameObject::Create("Ground");
  // The ground gets a renderer and no collider here; it serves as a backdrop.
  field->AddComponent<zen::MeshRenderer>(ground.Build("Ground"),
                                         zen::Material::Create(Color::White(), "Ground"));
}

SoundManager* BuildSound() {
  GameObject* go = GameObject::Create("SoundManager");
  go->SetActive(false);  // wired first, then awoken
  SoundManager* sm = go->AddComponent<SoundManager>();
  // Gives each named sound a child object with its own source, so that one sound does not cut off
  // another.
  auto source = [&](const char* name, const zen::AudioClipPtr& clip) {
    GameObject* s = GameObject::Create(name, &go->transform());
    zen::AudioSource* a = s->AddComponent<zen::AudioSource>();
    a->clip = clip;
    return a;
  };
  sm->button = source("Button", zen::SynthClips::ButtonClick());
  sm->win = source("Win", zen::SynthClips::WinFanfare());
  sm->lost = source("Lost", zen::SynthClips::Loss());
  sm->celebrate = source("Celebrate", zen::SynthClips::Celebration());
  sm->point = source("Point", zen::SynthClips::Point());
  sm->coinEffect = source("CoinEffect", zen::SynthClips::Coin());
  // These four are kept as bare clips, without a source of their own.
  sm->hitClip = zen::SynthClips::MeleeHit();
  sm->hitByArrowClip = zen::SynthClips::ArrowHit();
  sm->arrowClip = zen::SynthClips::BowShot();
  sm->glassBreakClip = zen::SynthClips::GlassBreak();
  // An ordered list with sources of its own. It uses the same kinds of clip as the sounds above,
  // but playing one does not disturb those.
  sm->perfects = {source("Perfect1", zen::SynthClips::Point()), source("Perfect2", zen::SynthClips::Coin()),
                  source("Perfect3", zen::SynthClips::Celebration())};
  GameObject* poolGo = GameObject::Create("SoundPool", &go->transform());
  sm->pool = poolGo->AddComponent<ObjectPool>();
  // From here on the manager is awake, so any new field has to be set above this line.
  go->SetActive(true);
  return sm;
}

void BuildPopUp(Transform* uiRoot) {
  GameObject* go = GameObject::Create("PopUp", uiRoot);
  // Stays off until the last line of the function, so PopUp does not wake with empty fields.
  go->SetActive(false);
  PopUp* p = go->AddComponent<PopUp>();
  zen::Canvas* canvas = MakeCanvas("PopUpCanvas", &go->transform(), kPopUpOrder);
  Transform* c = &canvas->transform();
  p->canvas = canvas;
  // Made before the boxes so that it lies behind them; its darkness comes from PopUp's own
  // constant, which keeps the two in step.
  p->panel = Panel("PopUpPanel", c, Color(0, 0, 0, PopUp::PANEL_ALPHA));

  zen::Image* box = Box("PopUpBox", c, {620, 460}, {0, 40}, kPaper, 48);
  Transform* b = &box->transform();
  p->popUpBox = &box->gameObject();
  // Title and details start empty and have to be filled before the box is shown.
  p->titleTextValue = Label("PopUpTitle", b, {560, 70}, {0, 160}, "", 48, kInk);
  p->detailsTextValue = Label("PopUpDetails", b, {540, 180}, {0, 40}, "", 38, kInk);
  LabelledButton yes = MakeButton("PopUpSubmit", b, {240, 110}, {-135, -150}, kYes, Messages::yes, 48);
  LabelledButton no = MakeButton("PopUpCancel", b, {240, 110}, {135, -150}, kNo, Messages::no, 48);
  yes.button->AddPersistentListener(p, &PopUp::Submit);
  no.button->AddPersistentListener(p, &PopUp::Cancel);
  p->submit = &yes.button->gameObject();
  p->cancel = &no.button->gameObject();
  // The captions start as yes and no; they are kept so that a question can bring its own wording.
  p->submitTextValue = yes.label;
  p->cancelTextValue = no.label;

  zen::Image* revive = Box("RevivePopUp", c, {620, 520}, {0, 40}, kPaper, 48);
  Transform* r = &revive->transform();
  Label("ReviveTitle", r, {560, 80}, {0, 180}, "REVIVE?", 60, kInk);
  zen::Image* slice = Box("ReviveSlice", r, {180, 180}, {0, 30}, kGo, 90);
  // Box sets a rounded rectangle, so the shape has to be changed after the call.
  slice->shape = zen::ImageShape::Circle;
  p->reviveSliceImage = slice;
  LabelledButton rYes = MakeButton("ReviveSubmit", r, {240, 110}, {-135, -170}, kYes, Messages::yes, 48);
  LabelledButton rNo = MakeButton("ReviveCancel", r, {240, 110}, {135, -170}, kNo, Messages::no, 48);
  // The revive box uses the same Submit and Cancel as the ordinary box, so both questions are
  // answered along one path.
  rYes.button->AddPersistentListener(p, &PopUp::Submit);
  rNo.button->AddPersistentListener(p, &PopUp::Cancel);
  // Both boxes lie at the same place on one canvas, so this one starts hidden.
  revive->gameObject().SetActive(false);
  p->revivePopUp = &revive->gameObject();
  go->SetActive(true);
}

void BuildIncentivePopUp(Transform* uiRoot) {
  GameObject* go = GameObject::Create("IncentivePopUp", uiRoot);
  go->SetActive(false);
  IncentivePopUp* p = go->AddComponent<IncentivePopUp>();
  zen::Canvas* canvas = MakeCanvas("IncentiveCanvas", &go->transform(), kIncentiveOrder);
  Transform* c = &canvas->transform();
  p->canvas = canvas;
  p->panel = Panel("IncentivePanel", c, Color(0, 0, 0, PopUp::PANEL_ALPHA));

  zen::Image* box = Box("IncentiveBox", c, {620, 460}, {0, 40}, kPaper, 48);
  Transform* b = &box->transform();
  p->popUpBox = &box->gameObject();
  p->titleText = Label("IncentiveTitle", b, {560, 70}, {0, 160}, "", 48, kInk);
  p->detailsText = Label("IncentiveDetails", b, {540, 180}, {0, 40}, "", 44, kInk);
  // Takes the place of the details text at (0, 40), so a popup shows one or the other; it starts
  // hidden.
  zen::RectTransform* holder = Rect("CharacterHolder", b, {300, 200}, {0, 40});
  p->characterHolder = &holder->gameObject();
  p->characterImage = holder->gameObject().AddComponent<zen::Image>();
  // Fully transparent while there is no picture, which avoids a white rectangle. Setting a sprite
  // is not enough; the alpha has to be raised too.
  p->characterImage->color = Color(1, 1, 1, 0);
  holder->gameObject().SetActive(false);
  LabelledButton ok = MakeButton("IncentiveButton", b, {280, 110}, {0, -150}, kYes, Messages::ok, 48);
  ok.button->AddPersistentListener(p, &IncentivePopUp::ButtonAction);
  p->buttonTextValue = ok.label;

  zen::Image* coin = Box("CoinPopUpBox", c, {620, 520}, {0, 40}, kPaper, 48);
  Transform* k = &coin->transform();
  Label("CoinPopUpTitle", k, {560, 80}, {0, 180}, "FREE COINS", 56, kInk);
  // The amount is fixed text, so a change of the reward has to be made here as well.
  Label("CoinPopUpDetails", k, {540, 120}, {0, 60}, "WATCH A VIDEO FOR 50 COINS!", 38, kInk);
  LabelledButton watch = MakeButton("WatchAdButton", k, {320, 110}, {0, -70}, kGo, "WATCH", 48);
  // This UIButton is added to the popup's own object just to give the listener a target for
  // WatchAd.
  watch.button->AddPersistentListener(go->AddComponent<UIButton>(), &UIButton::WatchAd);
  p->watchAd = &watch.button->gameObject();
  LabelledButton close = MakeButton("CoinPopUpClose", k, {240, 90}, {0, -195}, kNo, "CLOSE", 40);
  // Closing the offer has its own handler, apart from the ButtonAction of the ordinary box.
  close.button->AddPersistentListener(p, &IncentivePopUp::CancelCoinOffer);
  coin->gameObject().SetActive(false);
  p->coinPopUpBox = &coin->gameObject();
  go->SetActive(true);
}

void BuildMessage(Transform* uiRoot) {
  GameObject* go = GameObject::Create("UIMessage", uiRoot);
  // Added to an active object, so the component may wake before its field is set at the end of the
  // function.
  UIMessage* m = go->AddComponent<UIMessage>();
  zen::Canvas* canvas = MakeCanvas("MessageCanvas", &go->transform(), kMessageOrder);
  zen::Image* note = Box("EmptyCartWarning", &canvas->transform(), {560, 110}, {0, -420}, kInk, 40);
  // The note is for reading only; touches pass to whatever lies under it.
  note->raycastTarget = false;
  Stretch(
      Label("Text", &note->transform(), {560, 110}, {}, "YOUR CART IS EMPTY!", 40, kTitle)->rectTransform());
  note->gameObject().SetActive(false);
  m->emptyCartWarning = &note->gameObject();
}

void BuildLoader(Transform* uiRoot) {
  GameObject* go = GameObject::Create("LoaderService", uiRoot);
  // The service sits on an object that stays active and only the cover below it is switched, so it
  // can be reached while nothing is shown.
  LoaderService* l = go->AddComponent<LoaderService>();
  zen::Canvas* canvas = MakeCanvas("LoaderCanvas", &go->transform(), kLoaderOrder);
  zen::Image* cover = Panel("Loader", &canvas->transform(), Color(0, 0, 0, 0.35f));
  Label("LoaderText", &cover->transform(), {400, 80}, {}, "LOADING...", 48, kTitle);
  cover->gameObject().SetActive(false);
  l->loader = &cover->gameObject();
}

UI* BuildPages() {
  GameObject* go = GameObject::Create("UI");
  go->SetActive(false);
  UI* ui = go->AddComponent<UI>();
  zen::Canvas* canvas = MakeCanvas("UICanvas", &go->transform(), kPagesOrder);
  ui->UICanvas = canvas;
  GameObject* start = MenuBuilder::MenuTemplate();
  ui->menuPrefab = start;
  // The list holds the template, while the canvas gets a live clone of it as the active page.
  ui->pages = {ui->menuPrefab};
  if (start) {
    GameObject* first = zen::Instantiate(*start, &canvas->transform());
    // The clone takes the template's name, so the page on show and its template can be matched by
    // name.
    first->SetName(start->name());
    ui->currentActivePage = first;
  }
  // Created after the first page, so it lies over it, and fully transparent until something
  // changes its colour.
  zen::Image* loading = Panel("LoadingPanel", &canvas->transform(), Color(0, 0, 0, 0));
  loading->gameObject().SetActive(false);
  ui->iLoadingPanel = loading;
  go->SetActive(true);
  return ui;
}

// The surviving navigation object: built in every scene, and the copy removes itself once the
// first one lives.
void BuildNavigation() {
  GameObject* go = GameObject::Create("Navigation");
  go->SetActive(false);
  go->AddComponent<DontDestroy>();
  Navigation* n = go->AddComponent<Navigation>();
  zen::Canvas* canvas = MakeCanvas("FadeCanvas", &go->transform(), kFadeOrder);
  n->canvas = canvas;
  // The last argument makes it start transparent, so a fade can bring it in from nothing.
  n->panel = Panel("FadePanel", &canvas->transform(), Color::Hex(0x1b1d2e, 0));
  // Off between fades, so the topmost canvas does not lie over the game's input.
  canvas->gameObject().SetActive(false);
  go->SetActive(true);
}

void BuildServices() {
  GameObject* go = GameObject::Create("Services");
  go->SetActive(false);
  go->AddComponent<AnalyticsService>();
  go->AddComponent<AdService>();
  go->AddComponent<SocialService>();
  go->AddComponent<PushNotification>();
  go->SetActive(true);
  // The permission bridge outlives the scene; the copy of every later scene removes itself.
  GameObject* native = GameObject::Create("NativeActivity");
  // On an object of its own because it lives longer than the services above, which belong to this
  // scene.
  native->AddComponent<NativeActivity>();
}

void BuildEconomy() {
  GameObject* go = GameObject::Create("Economy");
  go->SetActive(false);
  go->AddComponent<ScoreManager>();
  go->AddComponent<IncentiveService>();
  StoreManager* store = go->AddComponent<StoreManager>();
  // Loaded while the object is still inactive, so the catalogue is there before any of these
  // components wakes.
  store->LoadCatalogue(ShopCatalogue::kDefaultPath);
  go->AddComponent<PurchaseManager>();
  go->SetActive(true);
}

// The economy's calls into the loader and the sounds; each looks its target up when it is made.
void InstallEconomyHooks() {
  // One shared set of hooks: building the scene again simply assigns them anew. The lambdas
  // capture no scene object, so none is left pointing into an old scene.
  auto& h = EconomyHooks::Get();
  h.reportScore = [](int score) { SocialService::SetScore(score); };
  h.initAds = [] {
    if (AdService* a = AdService::Instance.get()) a->Init();
  };
  h.showLoader = [] {
    if (LoaderService* l = LoaderService::Instance.get()) l->Show();
  };
  h.hideLoader = [] {
    if (LoaderService* l = LoaderService::Instance.get()) l->Hide();
  };
  // Maps the economy's sound names to the manager's sources. A name not listed, or a missing
  // manager, plays nothing and reports nothing.
  h.playSound = [](const std::string& name) {
    SoundManager* m = SoundManager::Instance.get();
    if (!m) return;
    if (name == "celebrate")
      m->PlaySound(m->celebrate.get());
    else if (name == "button")
      m->PlaySound(m->button.get());
    else if (name == "coinEffect")
      m->PlaySound(m->coinEffect.get());
    else if (name == "win")
      m->PlaySound(m->win.get());
    else if (name == "lost")
      m->PlaySound(m->lost.get());
    else if (name == "point")
      m->PlaySound(m->point.get());
  };
}

}  // namespace

void BuildGameScene(zen::World& world) {
  // The builders create objects without naming a world, so this one has to be current before the
  // first of them runs.
  world.MakeCurrent();
  // Comes first so that later parts can find the camera; the game-over firework, for one, is
  // parented to it.
  BuildWorldView();
  BuildNavigation();
  BuildSound();
  BuildServices();
  BuildEconomy();

  GameObject* hubGo = GameObject::Create("Controller");
  hubGo->SetActive(false);
  Controller* hub = hubGo->AddComponent<Controller>();
  hub->gameController = hubGo->AddComponent<GameController>();
  hub->effectController = hubGo->AddComponent<EffectController>();
  // The hub wakes with these two controllers only. The battle part sets `battleController` and
  // `cameraController` afterwards, so the hub must not rely on them while waking.
  hubGo->SetActive(true);
  BuildLevelsPart(world, *hub);
  BuildBattlePart(world, *hub);

  // The overlays below are made children of this object, so it has to be built before them.
  UI* ui = BuildPages();
  BuildPopUp(&ui->transform());
  BuildIncentivePopUp(&ui->transform());
  BuildMessage(&ui->transform());
  BuildLoader(&ui->transform());
  MenuBuilder::BuildRatePrompt(&ui->transform());
  MenuBuilder::BuildSocialPanel(&ui->transform());
  BuildShopScreens(*ui);

  InstallEconomyHooks();
  HouseVideo::Install();
  // These are static callbacks, so they outlast the scene; like the hooks they capture nothing,
  // and the next build replaces them.
  IncentivePopUp::isVideoAvailable = [] { return AdService::IsVideoAvailable(); };
  DrawController::showVideoAd = [](std::function<void(bool)> done) {
    // Moves the callback on, so the ad service is the one that reports to the draw controller
    // whether the video counted.
    AdService::ShowVideoAd(std::move(done));
  };
  SoundManager::updateSoundIcon = [](bool on) { UISound::UpdateSoundIcon(on); };
  RegisterGameAutomationState();
}
