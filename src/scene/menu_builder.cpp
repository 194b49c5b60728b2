/*
 * Builds the main menu page, the rating prompt and the score panel out of UI objects in code, with
 * no image files: the icons are rasterised from small shape tests. The page builder is registered
 * as a resource and reached through MenuTemplate, while the two pop-ups are created directly under
 * the UI root given by the caller. Each builder creates the behaviour components, stores the
 * widgets they work on in their fields and binds button clicks to their methods. The pop-ups are
 * assembled under an inactive root that is switched on last, with their canvas left hidden.
 */
#include "scene/menu_builder.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/canvas/image.h"
#include "platform/canvas/rect_transform.h"
#include "platform/canvas/text.h"
#include "platform/render/texture.h"
#include "platform/scene/resources.h"
#include "platform/sdk/sdk.h"
#include "scene/shop_builder.h"
#include "scene/ui_layout.h"
#include "services/rate_service.h"
#include "ui/social_panel.h"
#include "ui/ui_button.h"
#include "ui/ui_menu.h"
#include "ui/ui_sound.h"

namespace {

using zen::Color;
using zen::GameObject;
using zen::RectTransform;
using zen::Transform;
using zen::Vec2;
using namespace UiLayout;
using namespace UiLayout::Colors;

constexpr Color kGo = Color::Hex(0xf4a259);
constexpr Color kPurple = Color::Hex(0x8e6cef);
constexpr Color kDark = Color(0.17f, 0.18f, 0.26f, 0.7f);

// Makes a button that looks raised from two rounded images. The position counts from the anchor,
// the parent's centre by default; with {1, 1} it counts from the top right corner, so coordinates
// inside the screen are negative.
zen::Button* RaisedButton(const char* name, Transform* parent, Vec2 size, Vec2 pos, Color color,
                          const std::string& text, int fontSize, Vec2 anchor = {0.5f, 0.5f}) {
  RectTransform* root = Rect(name, parent, size, pos, anchor);
  // The root is the darker base (and the touch target); the face sits on it, raised.
  zen::Image* base = root->gameObject().AddComponent<zen::Image>();
  // The base is opaque even when the colour is not: with kDark the face keeps its alpha of 0.7 but
  // lies over a solid darker shade, not over the scene.
  base->color = Color(color.r * 0.72f, color.g * 0.72f, color.b * 0.72f, 1);
  base->shape = zen::ImageShape::RoundedRect;
  base->radius = size.y * 0.32f;
  // The face is 6 units shorter and moved up by 3, so the top edges meet and the base shows only
  // as a lip below. At height 96 the face is 90 high and spans -42 to 48, against -48 to 48 for
  // the base.
  zen::Image* face = Box("Face", &root->transform(), size - Vec2{0, 6}, {0, 3}, color, size.y * 0.32f);
  face->raycastTarget = false;
  zen::Button* b = root->gameObject().AddComponent<zen::Button>();
  // Buttons with an icon pass an empty text and get no label; the caller then puts the picture on
  // the returned button.
  if (!text.empty()) {
    zen::Text* label = Label("Label", &root->transform(), size, {0, 2}, text, fontSize, kWhite);
    label->effect = zen::TextEffect::Shadow;
    label->effectColor = Color(0, 0, 0, 0.25f);
  }
  return b;
}

// A white icon mask from a shape test in unit coordinates (0..1, y down), supersampled.
zen::Sprite Icon(const std::function<bool(float, float)>& inside) {
  constexpr int N = 96, S = 4;
  // Every byte starts at 255 and only alpha is rewritten below, so the colour stays white and the
  // image's own colour can tint the icon.
  std::vector<uint8_t> px(size_t(N * N * 4), 255);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      int n = 0;
      // Takes 4 x 4 samples at the centres of the pixel's sub-cells. The share that falls inside
      // becomes alpha, which smooths the edges: 8 hits of 16 give 255 * 8 / 16 = 127.
      for (int sy = 0; sy < S; ++sy)
        for (int sx = 0; sx < S; ++sx) n += inside((x + (sx + 0.5f) / S) / N, (y + (sy + 0.5f) / S) / N);
      px[size_t((y * N + x) * 4 + 3)] = uint8_t(255 * n / (S * S));
    }
  zen::Sprite s;
  s.texture = zen::Texture::Create(N, N, zen::TextureFormat::RGBA8, px.data());
  return s;
}

// A box with a cone to its right. At x = 0.34 the cone's half height is 0.12, the same as the
// box's, so the outline joins without a step; at x = 0.56 it has grown to 0.34.
bool Speaker(float x, float y) {
  if (x >= 0.14f && x <= 0.34f && y >= 0.38f && y <= 0.62f) return true;
  if (x >= 0.34f && x <= 0.56f) {
    float half = 0.12f + (x - 0.34f) / 0.22f * 0.22f;  // the cone widens to the right
    return std::fabs(y - 0.5f) <= half;
  }
  return false;
}

// Adds two sound waves: rings around the icon's centre, cut to a wedge opening to the right. The
// wedge starts at x = 0.6, which leaves a gap after the cone's end at 0.56.
bool SoundOn(float x, float y) {
  if (Speaker(x, y)) return true;
  float dx = x - 0.5f, dy = y - 0.5f, r = std::sqrt(dx * dx + dy * dy);
  bool right = dx > 0.1f && std::fabs(dy) < dx * 1.2f;
  return right && ((r > 0.17f && r < 0.23f) || (r > 0.29f && r < 0.35f));
}

// Adds a cross centred at (0.76, 0.5). The two diagonals are bands around u = v and u = -v, and
// the box test cuts them to finite arms.
bool SoundOff(float x, float y) {
  if (Speaker(x, y)) return true;
  float u = x - 0.76f, v = y - 0.5f;
  bool inBox = std::fabs(u) < 0.13f && std::fabs(v) < 0.13f;
  return inBox && (std::fabs(u - v) < 0.045f || std::fabs(u + v) < 0.045f);
}

// The outer radius switches between 0.4 and 0.32 with the angle. cos(8a) peaks eight times in a
// full turn, giving eight teeth, and it completes whole periods, so no seam shows where atan2
// jumps from pi to -pi. Radii up to 0.13 stay open as the hub.
bool Gear(float x, float y) {
  float dx = x - 0.5f, dy = y - 0.5f, r = std::sqrt(dx * dx + dy * dy);
  float a = std::atan2(dy, dx);
  float tooth = std::cos(8 * a) > 0.3f ? 0.4f : 0.32f;
  return r < tooth && r > 0.13f;
}

zen::Image* IconImage(const char* name, Transform* parent, Vec2 size, const zen::Sprite& sprite) {
  zen::Image* img = Box(name, parent, size, {0, 2}, kWhite, 0);
  img->sprite = sprite;
  img->preserveAspect = true;
  return img;
}

// Fills the root object it is handed; MenuTemplate registers it as the builder for the menu's
// path. The three components sit on the root, so the button bindings and widget fields set below
// stay within the page.
void BuildMenuPage(GameObject& root) {
  RectTransform* rt = Stretch(root.AddComponent<RectTransform>());
  Transform* t = &rt->transform();
  UIMenu* menu = root.AddComponent<UIMenu>();
  UIButton* ops = root.AddComponent<UIButton>();
  UISound* sound = root.AddComponent<UISound>();

  // The enemy's army stands in the upper middle of the menu's view: the title goes above it, the
  // call to draw and the level below it, over the empty drawing area.
  zen::Text* title = Label("Title", t, {680, 110}, {0, 480}, "ZENTRILO", 100, kWhite);
  // Held under the top bar, so on a taller screen it does not sink into the army.
  title->rectTransform()->SetAnchors({0.5f, 1}, {0.5f, 1});
  // With the anchor moved to the top edge the offset has a new origin, so -160 replaces the 480
  // given to Label.
  title->rectTransform()->SetAnchoredPosition({0, -160});
  title->effect = zen::TextEffect::Outline;
  title->effectColor = kInk;
  title->effectDistance = {4, -4};
  menu->logo = &title->gameObject();
  Label("Subtitle", t, {680, 70}, {0, 55}, "DRAW YOUR ARMY", 40, kInk);
  zen::Image* pill = Box("LevelPill", t, {300, 84}, {0, -35}, kDark, 42);
  menu->currentLevel = Label("CurrentLevel", &pill->transform(), {300, 84}, {0, 2}, "Level 1", 44, kWhite);

  zen::Button* play = RaisedButton("PlayButton", t, {440, 170}, {0, -180}, kGo, "PLAY", 84);
  play->AddPersistentListener(ops, &UIButton::Play);

  // Four buttons 150 wide stand 170 apart, leaving gaps of 20 and spanning -330 to 330. The shop
  // and gift buttons derive their height from rowY too, so changing it moves both rows together.
  const float rowY = -385;
  zen::Button* ranks = RaisedButton("LeaderboardButton", t, {150, 96}, {-255, rowY}, kBlue, "RANKS", 30);
  ranks->AddPersistentListener(ops, &UIButton::Leaderboard);
  zen::Button* awards = RaisedButton("AchievementsButton", t, {150, 96}, {-85, rowY}, kPurple, "AWARDS", 30);
  awards->AddPersistentListener(ops, &UIButton::Achievements);
  zen::Button* share = RaisedButton("ShareButton", t, {150, 96}, {85, rowY}, kYes, "SHARE", 30);
  share->AddPersistentListener(ops, &UIButton::Share);
  zen::Button* rate = RaisedButton("RateButton", t, {150, 96}, {255, rowY}, kGold, "RATE", 30);
  rate->AddPersistentListener(ops, &UIButton::Rate);
  menu->rateButton = &rate->gameObject();

  // The shop and the gifts open the next screens; their panels join the menu with them.
  zen::Button* shop = RaisedButton("ShopButton", t, {220, 96}, {-120, rowY - 125}, kNo, "SHOP", 34);
  shop->AddPersistentListener(ops, &UIButton::OpenShop);
  zen::Button* gift = RaisedButton("FreeGiftButton", t, {220, 96}, {120, rowY - 125}, kGo, "GIFT", 34);
  gift->AddPersistentListener(ops, &UIButton::OpenFreeGiftPanel);
  // This button has two listeners, the method on ops and the free function of the same name; a tap
  // is meant for both.
  gift->AddPersistentListener(&OpenFreeGiftPanel);
  RectTransform* shopPanel = Stretch(RectTransform::Create("ShopPanel", t));
  // Switched off before it is filled, so the shop's contents are put together under an inactive
  // parent and the menu starts with the shop closed.
  shopPanel->gameObject().SetActive(false);
  menu->shopRectTransform = shopPanel;
  BuildMenuShopPanel(&shopPanel->transform(), ops);

  // Settings: the gear toggles the group of switches below it.
  zen::Button* settings = RaisedButton("SettingsButton", t, {96, 96}, {-70, -75}, kDark, "", 30, {1, 1});
  settings->AddPersistentListener(ops, &UIButton::Settings);
  IconImage("Gear", &settings->transform(), {64, 64}, Icon(Gear));
  RectTransform* more = Rect("SettingsMore", t, {120, 140}, {-70, -200}, {1, 1});
  zen::Button* toggle = RaisedButton("SoundButton", &more->transform(), {96, 96}, {0, 0}, kDark, "", 30);
  toggle->AddPersistentListener(ops, &UIButton::ToggleSound);
  sound->soundOnSprite = Icon(SoundOn);
  sound->soundOffSprite = Icon(SoundOff);
  // Both pictures are drawn once and kept on the sound component; the image starts with the one
  // for sound on.
  sound->soundImage = IconImage("SoundIcon", &toggle->transform(), {70, 70}, sound->soundOnSprite);
  Label("SoundCaption", &more->transform(), {140, 40}, {0, -70}, "SOUND", 26, kInk);
  more->gameObject().SetActive(false);
  // Despite the field's name this is the whole group with switch and caption, not a single button.
  menu->settingsMoreButton = &more->gameObject();
}

// Lays a dark, see-through sheet over the whole parent. It is created before the pop-up's box in
// both callers.
zen::Image* Dim(Transform* parent, float alpha) {
  zen::Image* img = Stretch(RectTransform::Create("Panel", parent))->gameObject().AddComponent<zen::Image>();
  img->color = Color(0.05f, 0.06f, 0.12f, alpha);
  return img;
}

}  // namespace

// The check makes repeated calls harmless: the builder is registered on the first one, and later
// calls only load.
GameObject* MenuBuilder::MenuTemplate() {
  if (!zen::Resources::IsRegistered(MENU_PAGE_PATH)) zen::Resources::Register(MENU_PAGE_PATH, BuildMenuPage);
  return zen::Resources::Load(MENU_PAGE_PATH);
}

void MenuBuilder::BuildRatePrompt(Transform* uiRoot) {
  GameObject* go = GameObject::Create("RateService", uiRoot);
  // Kept inactive until the fields and listeners are set, so the service does not come alive half
  // wired. At the end the root goes on while the canvas stays off: the service runs, but the
  // prompt is not visible.
  go->SetActive(false);
  RateService* r = go->AddComponent<RateService>();
  zen::Canvas* canvas = MakeCanvas("RateCanvas", &go->transform(), 22);
  Transform* c = &canvas->transform();
  r->canvas = &canvas->gameObject();
  r->panel = Dim(c, 0.7f);
  zen::Image* box = Box("RateBox", c, {620, 520}, {0, 40}, kPaper, 48);
  Transform* b = &box->transform();
  r->popUpBox = &box->gameObject();
  Label("RateTitle", b, {560, 80}, {0, 180}, "ENJOYING ZENTRILO?", 46, kInk);
  Label("RateText", b, {560, 70}, {0, 100}, "RATE US 5 STARS!", 38, Color::Hex(0x8d8a9c));
  zen::Image* stars = Box("RateStars", b, {460, 90}, {0, 10}, kGold, 0);
  // Full transparency turns the box into a mere holder that groups the stars.
  stars->color = Color(0, 0, 0, 0);
  for (int i = 0; i < 5; ++i) {
    std::string n = "Star" + std::to_string(i);
    // Circles 80 wide at a pitch of 92 run from -184 to 184, so the row is 448 wide and fits the
    // holder's 460.
    zen::Image* s = Box(n.c_str(), &stars->transform(), {80, 80}, {-184.f + 92.f * i, 0}, kGold, 0);
    s->shape = zen::ImageShape::Circle;
  }
  zen::Button* rate = RaisedButton("RateNowButton", b, {240, 110}, {-135, -160}, kYes, "RATE", 48);
  rate->AddPersistentListener(r, &RateService::Rate);
  zen::Button* later = RaisedButton("RateLaterButton", b, {240, 110}, {135, -160}, kNo, "LATER", 48);
  later->AddPersistentListener(r, &RateService::Close);
  canvas->gameObject().SetActive(false);
  go->SetActive(true);
}

void MenuBuilder::BuildSocialPanel(Transform* uiRoot) {
  GameObject* go = GameObject::Create("SocialPanel", uiRoot);
  go->SetActive(false);
  SocialPanel* p = go->AddComponent<SocialPanel>();
  zen::Canvas* canvas = MakeCanvas("SocialCanvas", &go->transform(), 23);
  Transform* c = &canvas->transform();
  p->panel = &canvas->gameObject();
  Dim(c, 0.7f);
  zen::Image* box = Box("SocialBox", c, {620, 860}, {0, 20}, kPaper, 48);
  Transform* b = &box->transform();
  p->title = Label("SocialTitle", b, {560, 90}, {0, 350}, "BEST SCORES", 52, kInk);
  // Creates a fixed set of rows with blank texts and hands the labels to the panel in top to
  // bottom order. Rows are 66 high at a pitch of 74, so row 0 is at 250 and row 1 at 176. Odd rows
  // have the box's own colour, which makes the even ones appear as stripes.
  for (int i = 0; i < SocialPanel::ROWS; ++i) {
    std::string n = "Row" + std::to_string(i);
    zen::Image* row =
        Box(n.c_str(), b, {540, 66}, {0, 250.f - 74.f * i}, i % 2 ? kPaper : Color::Hex(0xf1e6d3), 20);
    p->rows.emplace_back(Label("Text", &row->transform(), {520, 66}, {0, 1}, "", 32, kInk));
  }
  p->empty = Label("SocialEmpty", b, {560, 70}, {0, 60}, "", 34, Color::Hex(0x8d8a9c));
  zen::Button* close = RaisedButton("SocialPanelClose", b, {260, 100}, {0, -350}, kNo, "CLOSE", 44);
  close->AddPersistentListener(p, &SocialPanel::Close);
  canvas->gameObject().SetActive(false);
  go->SetActive(true);
  // Only the desktop social service gets this hook; with another implementation the cast yields
  // null and nothing is installed.
  if (auto* desktop = dynamic_cast<zen::DesktopPlatformSocial*>(&zen::Sdk::social())) {
    desktop->showView = [](zen::DesktopPlatformSocial::View v) {
      // The panel is looked up at each call rather than captured, so the hook holds no pointer to
      // it and answers false when there is none. Any view other than the leaderboard opens the
      // achievements.
      SocialPanel* panel = SocialPanel::Instance.get();
      return panel && panel->Show(v == zen::DesktopPlatformSocial::View::Leaderboard
                                      ? SocialPanel::View::Leaderboard
                                      : SocialPanel::View::Achievements);
    };
  }
}
