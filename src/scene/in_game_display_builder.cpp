#include "scene/in_game_display_builder.h"

#include <memory>

#include "core/controller.h"
#include "levels/deploy_button_view.h"
#include "levels/draw_controller.h"
#include "platform/anim/anim_property.h"
#include "platform/anim/animator_controller.h"
#include "platform/canvas/button.h"
#include "platform/canvas/canvas_group.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/canvas/rect_mask.h"
#include "platform/canvas/rect_transform.h"
#include "platform/canvas/scroll_rect.h"
#include "scene/game_over_builder.h"
#include "scene/ui_layout.h"
#include "ui/deploy_troop_picture.h"
#include "ui/ink_counter_label.h"
#include "ui/ui_button.h"
#include "ui/ui_controller.h"
#include "ui/ui_game_currency_balance.h"

namespace {

using UiLayout::Label;
using UiLayout::Rect;
using UiLayout::Stretch;
using zen::Color;
using zen::GameObject;
using zen::RectTransform;
using zen::Transform;
using zen::Vec2;
using namespace UiLayout::Colors;

// The display's boxes take touches, so a stroke never runs on under the top bar and the buttons.
zen::Image* Box(const char* name, Transform* parent, Vec2 size, Vec2 pos, Color color, float radius,
                Vec2 anchor = {0.5f, 0.5f}) {
  zen::Image* img = UiLayout::Box(name, parent, size, pos, color, radius, anchor);
  img->raycastTarget = true;
  return img;
}

constexpr Color kGo = Color::Hex(0xff9f1c);

// A raised, rounded button: a darker base under the face gives it depth.
zen::Button* RaisedButton(const char* name, Transform* parent, Vec2 size, Vec2 pos, Color color,
                          const std::string& text, int fontSize, Vec2 anchor = {0.5f, 0.5f}) {
  RectTransform* root = Rect(name, parent, size, pos, anchor);
  // The button's own image is the darker lip below; the face is a child so that it draws on top
  // (children draw after their parent: a lip as a child covered the face and made it look dark).
  zen::Image* base = root->gameObject().AddComponent<zen::Image>();
  base->color = Color(color.r * 0.72f, color.g * 0.72f, color.b * 0.72f, 1);
  base->shape = zen::ImageShape::RoundedRect;
  base->radius = size.y * 0.32f;
  zen::Image* face = Box("Face", &root->transform(), {size.x, size.y - 6}, {0, 3}, color, size.y * 0.32f);
  face->raycastTarget = false;
  zen::Button* b = root->gameObject().AddComponent<zen::Button>();
  zen::Text* label = Label("Label", &root->transform(), size, {0, 2}, text, fontSize, kWhite);
  label->effect = zen::TextEffect::Shadow;
  label->effectColor = Color(0, 0, 0, 0.25f);
  return b;
}

// A pill with a text, for hints and messages; never in the way of a touch.
GameObject* Banner(const char* name, Transform* parent, Vec2 size, Vec2 pos, Color color,
                   const std::string& text, int fontSize, Color textColor = kWhite) {
  zen::Image* img = Box(name, parent, size, pos, color, size.y * 0.5f);
  img->raycastTarget = false;
  zen::Text* t = Label("Text", &img->transform(), size, {0, 0}, text, fontSize, textColor);
  Stretch(t->rectTransform());
  return &img->gameObject();
}

// A horizontal bar with a filled part.
zen::Image* FillBar(const char* name, Transform* parent, Vec2 size, Vec2 pos, Color back, Color fill,
                    float fillAmount) {
  zen::Image* bg = Box(name, parent, size, pos, back, size.y * 0.5f);
  bg->raycastTarget = false;
  zen::Image* f = Box("Fill", &bg->transform(), size - Vec2{8, 8}, {0, 0}, fill, (size.y - 8) * 0.5f);
  f->type = zen::ImageType::Filled;
  f->fillMethod = zen::FillMethod::Horizontal;
  f->fillOrigin = zen::FILL_ORIGIN_LEFT;
  f->fillAmount = fillAmount;
  f->raycastTarget = false;
  return f;
}

// A padlock drawn from shapes (shackle ring and body).
void Padlock(Transform* parent, Vec2 pos, float s, Color color) {
  zen::Image* shackle = Box("Shackle", parent, {30 * s, 34 * s}, pos + Vec2{0, 14 * s}, color, 0);
  shackle->shape = zen::ImageShape::Circle;
  shackle->raycastTarget = false;
  zen::Image* hole = Box("Hole", &shackle->transform(), {16 * s, 20 * s}, {0, 0}, Color::Hex(0x5a5d70), 0);
  hole->shape = zen::ImageShape::Circle;
  hole->raycastTarget = false;
  zen::Image* body = Box("Body", parent, {42 * s, 32 * s}, pos, color, 7 * s);
  body->raycastTarget = false;
  zen::Image* key = Box("Keyhole", &body->transform(), {7 * s, 12 * s}, {0, 0}, Color::Hex(0x5a5d70), 3 * s);
  key->raycastTarget = false;
}

DeployButtonView* TroopButton(Transform* holder, int index, const DeployTroop& troop, UIButton* ops) {
  std::string name = "DeployButton_" + std::to_string(index);
  RectTransform* root = Rect(name.c_str(), holder, {92, 128},
                             {60 + InGameDisplayBuilder::BUTTON_SPACING * index, 4}, {0, 0.5f});
  Transform* t = &root->transform();
  DeployButtonView* view = root->gameObject().AddComponent<DeployButtonView>();
  view->index = index;
  view->maxInk = troop.maxInk;

  zen::Image* ring = Box("Selected", t, {100, 136}, {0, 0}, kGo, 26);
  ring->raycastTarget = false;
  view->selected = &ring->gameObject();
  ring->gameObject().SetActive(false);
  zen::Image* shadow = Box("Shadow", t, {92, 128}, {0, -5}, Color::Hex(0xd9cdb8), 22);
  shadow->raycastTarget = false;
  zen::Image* face = root->gameObject().AddComponent<zen::Image>();
  face->color = kWhite;
  face->shape = zen::ImageShape::RoundedRect;
  face->radius = 22;
  zen::Button* b = root->gameObject().AddComponent<zen::Button>();
  zen::Ref<UIButton> opsRef(ops);
  zen::Ref<DeployButtonView> viewRef(view);
  b->AddPersistentListener([opsRef, viewRef] {
    if (opsRef) opsRef->Draw(viewRef.get());
  });

  // The troop's picture: a tinted disc with its initial until the rendered portrait is ready.
  zen::Image* disc =
      Box("PictureBack", t, {78, 78}, {0, 16}, Color(troop.color.r, troop.color.g, troop.color.b, 0.28f), 0);
  disc->shape = zen::ImageShape::Circle;
  disc->raycastTarget = false;
  zen::Image* pic = Box("Picture", t, {86, 86}, {0, 18}, troop.color, 0);
  pic->shape = zen::ImageShape::Circle;
  pic->preserveAspect = true;
  pic->raycastTarget = false;
  zen::Text* initial =
      Label("Initial", &pic->transform(), {86, 86}, {0, 0}, troop.name.substr(0, 1), 46, kWhite);
  initial->effect = zen::TextEffect::Shadow;
  initial->effectColor = Color(0, 0, 0, 0.3f);
  pic->rectTransform()->SetSizeDelta({64, 64});
  view->image = pic;
  DeployTroopPicture* portrait = root->gameObject().AddComponent<DeployTroopPicture>();
  portrait->templateName = troop.name;
  portrait->picture = pic;
  portrait->placeholder = &initial->gameObject();

  zen::Image* badge = Box("InkBadge", t, {70, 34}, {0, -42}, kBlue, 17);
  badge->raycastTarget = false;
  zen::Text* ink =
      Label("InkText", &badge->transform(), {70, 34}, {0, 1}, std::to_string(troop.maxInk), 26, kWhite);
  view->maxInkText = ink;

  zen::Image* lock = Box("Locked", t, {92, 128}, {0, 0}, Color(0.17f, 0.18f, 0.26f, 0.72f), 22);
  lock->raycastTarget = false;
  Padlock(&lock->transform(), {0, 8}, 1.f, Color::Hex(0xf2f2f2));
  if (index >= 8) {
    zen::Image* shop = Box("ShopTag", &lock->transform(), {74, 28}, {0, -42}, kGold, 14);
    shop->raycastTarget = false;
    Label("Text", &shop->transform(), {74, 28}, {0, 1}, "SHOP", 20, kInk);
  }
  view->locked = &lock->gameObject();

  zen::Image* notice = Box("NewNotice", t, {62, 30}, {30, 62}, kNo, 15);
  notice->raycastTarget = false;
  Label("Text", &notice->transform(), {62, 30}, {0, 1}, "NEW!", 20, kWhite);
  view->unlockNotificationRect = notice->rectTransform();
  notice->gameObject().SetActive(false);
  return view;
}

// A group shown or hidden as a whole while its objects stay enabled (the troop buttons fill their
// ink when the scene starts, before the bar is shown).
constexpr const char* kShown = "CanvasGroup.shown";

void RegisterShownProperty() {
  if (zen::AnimProperty::Find(kShown) >= 0) return;
  zen::AnimProperty::Register(
      kShown,
      [](GameObject& go, float v) {
        if (zen::CanvasGroup* g = go.GetComponent<zen::CanvasGroup>()) {
          g->alpha = v;
          g->interactable = g->blocksRaycasts = v > 0.5f;
        }
      },
      [](const GameObject& go) {
        const zen::CanvasGroup* g = go.GetComponent<zen::CanvasGroup>();
        return g ? g->alpha : 1.f;
      });
}

zen::CanvasGroup* HiddenGroup(RectTransform* rt) {
  zen::CanvasGroup* g = rt->gameObject().AddComponent<zen::CanvasGroup>();
  g->alpha = 0;
  g->interactable = g->blocksRaycasts = false;
  return g;
}

// Animator of the display: one state per phase, each showing and hiding its groups.
std::shared_ptr<zen::AnimatorController> DisplayStates() {
  RegisterShownProperty();
  auto clip = [](const char* name, bool preGame, bool inGame) {
    auto c = std::make_shared<zen::AnimationClip>(name);
    c->Bool("PreGameGroup", kShown, 0, preGame);
    c->Bool("InGameGroup", kShown, 0, inGame);
    c->Bool(GameOverBuilder::SCREEN, "GameObject.active", 0, std::string_view(name) == "GameOver");
    c->SetLength(0.1f);
    return c;
  };
  auto menu = clip("Menu", false, false);
  auto preGame = clip("PreGame", true, false);
  preGame->AddEvent(0, "HideMenuPage");
  auto c = std::make_shared<zen::AnimatorController>("InGameDisplay");
  c->AddTrigger("PreGame").AddTrigger("InGame").AddTrigger("GameOver");
  c->AddState("Menu", menu).AddState("PreGame", preGame).AddState("InGame", clip("InGame", false, true));
  c->AddState("GameOver", clip("GameOver", false, false));
  c->AddAnyStateTransition("PreGame").If("PreGame").Duration(0).CanTransitionToSelf(false);
  c->AddAnyStateTransition("InGame").If("InGame").Duration(0).CanTransitionToSelf(false);
  c->AddAnyStateTransition("GameOver").If("GameOver").Duration(0).CanTransitionToSelf(false);
  return c;
}

}  // namespace

InGameDisplay InGameDisplayBuilder::Build(const std::vector<DeployTroop>& troops) {
  InGameDisplay d;
  GameObject* go = GameObject::Create("InGameDisplay");
  go->SetActive(false);
  zen::Canvas* canvas = zen::Canvas::Create("GameCanvas", &go->transform());
  canvas->sortOrder = SORT_ORDER;
  canvas->matchWidthOrHeight = 0.5f;
  canvas->gameObject().AddComponent<zen::GraphicRaycaster>();
  d.canvas = canvas;
  Transform* c = &canvas->transform();

  // The animated root: its groups are switched by the display's states.
  RectTransform* rootRt = Stretch(RectTransform::Create("Display", c));
  GameObject& root = rootRt->gameObject();
  UIController* ui = root.AddComponent<UIController>();
  d.controller = ui;
  ui->anim = root.AddComponent<zen::Animator>(DisplayStates());
  UIButton* ops = root.AddComponent<UIButton>();
  Transform* r = &rootRt->transform();

  // The top bar: level and coins, in every phase.
  zen::Image* coins =
      Box("CoinCounter", r, {170, 60}, {110, -60}, Color(0.17f, 0.18f, 0.26f, 0.55f), 30, {0, 1});
  coins->raycastTarget = false;
  zen::Image* coin = Box("Coin", &coins->transform(), {44, 44}, {-58, 0}, kGold, 0);
  coin->shape = zen::ImageShape::Circle;
  coin->raycastTarget = false;
  Label("CoinMark", &coin->transform(), {44, 44}, {0, 1}, "C", 26, Color::Hex(0xb07d12));
  UIGameCurrencyBalance* balance = coins->gameObject().AddComponent<UIGameCurrencyBalance>();
  balance->currencyText = Label("CoinText", &coins->transform(), {110, 60}, {22, 0}, "0", 34, kWhite);
  ui->gameCurrencyBalance = balance;

  // Pre-game: everything the player draws with.
  RectTransform* pre = Stretch(RectTransform::Create("PreGameGroup", r));
  Transform* p = &pre->transform();

  // The army counter: the level's total ink and what is left of it.
  zen::Image* army =
      Box("ArmyPanel", p, {420, 84}, {0, -150}, Color(0.17f, 0.18f, 0.26f, 0.6f), 42, {0.5f, 1});
  army->raycastTarget = false;
  Label("ArmyTitle", &army->transform(), {120, 40}, {-140, 0}, "ARMY", 30, kWhite);
  d.totalInkFill =
      FillBar("TotalInkBar", &army->transform(), {190, 34}, {30, 0}, Color(1, 1, 1, 0.25f), kYes, 0);
  InkCounterLabel* totalLabel = army->gameObject().AddComponent<InkCounterLabel>();
  totalLabel->label = Label("TotalInkText", &army->transform(), {90, 40}, {165, 0}, "0", 32, kWhite);
  totalLabel->showTotal = true;

  GameObject* drawHere = Banner("DrawHereText", p, {460, 70}, {0, 480}, Color(0.17f, 0.18f, 0.26f, 0.55f),
                                "DRAW YOUR ARMY HERE", 32);
  drawHere->GetComponent<RectTransform>()->SetAnchors({0.5f, 0}, {0.5f, 0});
  d.drawHereText = drawHere;
  GameObject* full = Banner("UnitFullMessage", p, {420, 80}, {0, 40}, kNo, "ARMY IS FULL!", 38);
  full->SetActive(false);
  d.unitFullMessage = full;

  GameObject* step1 =
      Banner("Step1Tutorial", p, {560, 90}, {0, 160}, kBlue, "DRAG ON THE FIELD TO DRAW SOLDIERS", 28);
  step1->SetActive(false);
  ui->step1tutorial = step1;
  GameObject* step2 = Banner("Step2Tutorial", p, {300, 76}, {-170, 430}, kYes, "NOW PRESS GO!", 34);
  step2->GetComponent<RectTransform>()->SetAnchors({1, 0}, {1, 0});
  step2->SetActive(false);
  ui->step2tutorial = step2;

  // The stroke's budget: grows in while a stroke is drawn.
  RectTransform* inkParent = Rect("InkParent", p, {300, 50}, {0, -235}, {0.5f, 1});
  d.inkFill =
      FillBar("InkBar", &inkParent->transform(), {300, 40}, {0, 0}, Color(0.17f, 0.18f, 0.26f, 0.6f), kGo, 0);
  InkCounterLabel* strokeLabel = inkParent->gameObject().AddComponent<InkCounterLabel>();
  strokeLabel->label = Label("InkText", &inkParent->transform(), {300, 40}, {0, 1}, "", 26, kWhite);
  inkParent->transform().SetLocalScale(zen::Vec3::Zero());
  d.inkParent = &inkParent->gameObject();

  // The deploy bar: a scrolling row of troop buttons on a paper panel at the bottom.
  zen::Image* bar = Box("DeployBar", p, {0, 230}, {0, 70}, kPaper, 44, {0.5f, 0});
  bar->rectTransform()->SetAnchors({0, 0}, {1, 0});
  bar->rectTransform()->SetSizeDelta({0, 230});
  zen::Image* barEdge = Box("DeployBarEdge", &bar->transform(), {0, 8}, {0, 111}, Color::Hex(0xe8dcc6), 4);
  barEdge->rectTransform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  barEdge->rectTransform()->SetSizeDelta({640, 8});
  barEdge->raycastTarget = false;
  RectTransform* viewport = Rect("DeployViewport", &bar->transform(), {720, 150}, {0, 30});
  viewport->gameObject().AddComponent<zen::RectMask2D>();
  // The holder spans the buttons: from the view's left edge (anchored x 0, the first button 60 in)
  // to where the last button stands in the view's middle, the farthest the bar is ever placed
  // for a chosen button; the drag stops at those ends.
  float holderWidth = 420 + BUTTON_SPACING * float(troops.empty() ? 0 : troops.size() - 1);
  RectTransform* holder = Rect("DeployButtonsHolder", &viewport->transform(), {holderWidth, 150}, {0, 0});
  holder->SetPivot({360 / holderWidth, 0.5f});
  zen::ScrollRect* scroll = viewport->gameObject().AddComponent<zen::ScrollRect>();
  scroll->content = holder;
  scroll->vertical = false;
  scroll->clamped = true;
  ui->deployButtonsHolderRect = holder;
  for (size_t i = 0; i < troops.size(); ++i)
    d.buttons.push_back(TroopButton(&holder->transform(), int(i), troops[i], ops));

  // Undo and clear on the left, go on the right, above the bar.
  zen::Button* undo = RaisedButton("UndoButton", p, {150, 84}, {100, 305}, kBlue, "UNDO", 34, {0, 0});
  undo->AddPersistentListener(ops, &UIButton::Undo);
  zen::Button* clear = RaisedButton("ClearButton", p, {150, 84}, {265, 305}, kNo, "CLEAR", 34, {0, 0});
  clear->AddPersistentListener(ops, &UIButton::ClearPlayer);
  zen::Button* goButton = RaisedButton("GoButton", p, {200, 110}, {-120, 318}, kGo, "GO!", 56, {1, 0});
  goButton->AddPersistentListener(ops, &UIButton::Go);

  // The video offer stands over UNDO and CLEAR, lined up with UNDO's left edge: "NOW PRESS GO!"
  // takes the right of the same row, over GO, and on a narrow canvas (a tall phone's) a centred
  // button ran into it.
  zen::Button* video =
      RaisedButton("InkVideoButton", p, {250, 80}, {25 + 125, 430}, kYes, "+3 ARMY (VIDEO)", 30, {0, 0});
  video->AddPersistentListener(ops, &UIButton::OpenWatchToAddThreeInkPopup);
  video->gameObject().SetActive(false);
  ui->inkVideoButton = video;
  HiddenGroup(pre);

  // Battle: the field is left to the soldiers.
  RectTransform* inGame = Stretch(RectTransform::Create("InGameGroup", r));
  Banner("FightBanner", &inGame->transform(), {260, 70}, {0, -160}, Color(0.17f, 0.18f, 0.26f, 0.55f),
         "FIGHT!", 40)
      ->GetComponent<RectTransform>()
      ->SetAnchors({0.5f, 1}, {0.5f, 1});
  HiddenGroup(inGame);

  GameOverBuilder::Build(r, &coins->transform(), ops);

  d.root = go;
  return d;
}
