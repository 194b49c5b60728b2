/*
 * Plays a short full-screen trailer in place of an ad and reports through a callback whether it
 * ran to its end. Install hands Play to the desktop ad adapter; Play builds the overlay, stores
 * the callback and publishes the showing in Current. Update then derives the whole picture from
 * the elapsed time. Both ways out, time running up in Update and a press that reaches Close, go
 * through Finish, which destroys the overlay and then runs the callback.
 */
#include "scene/house_video.h"

#include <cmath>
#include <string>

#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/canvas/image.h"
#include "platform/canvas/rect_transform.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"
#include "platform/sdk/sdk.h"

namespace {

using zen::Color;
using zen::GameObject;
using zen::RectTransform;
using zen::Transform;
using zen::Vec2;

// Above every page and popup, below the scene fade.
constexpr int kSortOrder = 90;
constexpr Color kNight = Color::Hex(0x1b1d2e);
constexpr Color kGold = Color::Hex(0xffc83d);
constexpr Color kWhite = Color::Hex(0xffffff);
constexpr Color kBlue = Color::Hex(0x3d8bff);
constexpr Color kRed = Color::Hex(0xe15554);
constexpr int kSoldiers = 5;

// Both anchors sit on the same point, so `size` is the real size and `pos` is the offset from that
// point of the parent.
RectTransform* Rect(const char* name, Transform* parent, Vec2 size, Vec2 pos, Vec2 anchor = {0.5f, 0.5f}) {
  RectTransform* rt = RectTransform::Create(name, parent);
  rt->SetAnchors(anchor, anchor);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return rt;
}

// Takes no touches, so a decoration never blocks the close button or the screen behind it.
zen::Image* Shape(const char* name, Transform* parent, Vec2 size, Vec2 pos, Color c, zen::ImageShape shape,
                  float radius = 0) {
  zen::Image* img = Rect(name, parent, size, pos)->gameObject().AddComponent<zen::Image>();
  img->color = c;
  img->shape = shape;
  img->radius = radius;
  img->raycastTarget = false;
  return img;
}

zen::Text* Label(const char* name, Transform* parent, Vec2 size, Vec2 pos, const std::string& text,
                 int fontSize, Color color, Vec2 anchor = {0.5f, 0.5f}) {
  zen::Text* t = Rect(name, parent, size, pos, anchor)->gameObject().AddComponent<zen::Text>();
  t->SetText(text);
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = zen::TextAnchor::MiddleCenter;
  t->fontStyle = zen::FontStyle::Bold;
  t->raycastTarget = false;
  t->wrap = false;
  return t;
}

// A soldier of the trailer: a body and a head in its side's colour.
GameObject* Figure(const char* name, Transform* parent, Vec2 pos, Color color) {
  RectTransform* root = Rect(name, parent, {60, 110}, pos);
  Shape("Body", &root->transform(), {54, 64}, {0, -20}, color, zen::ImageShape::RoundedRect, 18);
  Shape("Head", &root->transform(), {42, 42}, {0, 32}, Color::Hex(0xf2c9a0), zen::ImageShape::Circle);
  return &root->gameObject();
}

}  // namespace

void HouseVideo::Install() {
  auto* desktop = dynamic_cast<zen::DesktopAdsSdk*>(&zen::Sdk::ads());
  // With any other ad adapter the cast gives null and nothing is installed.
  if (!desktop) return;
  desktop->playHouseVideo = [](std::function<void(bool)> done) { Play(std::move(done)); };
}

HouseVideo* HouseVideo::Play(std::function<void(bool)> done) {
  GameObject* go = GameObject::Create("HouseVideo");
  // Kept inactive while it is built, so that no Update runs before the callback, the figures and
  // the texts are in place.
  go->SetActive(false);
  zen::Canvas* canvas = zen::Canvas::Create("HouseVideoCanvas", &go->transform());
  canvas->sortOrder = kSortOrder;
  canvas->matchWidthOrHeight = 0.5f;
  canvas->gameObject().AddComponent<zen::GraphicRaycaster>();
  Transform* c = &canvas->transform();
  HouseVideo* v = go->AddComponent<HouseVideo>();
  v->done_ = std::move(done);

  // Full screen, catching every touch so nothing behind it can be pressed.
  RectTransform* back = RectTransform::Create("Screen", c);
  back->SetAnchors({0, 0}, {1, 1});
  back->SetOffsetMin({0, 0});
  back->SetOffsetMax({0, 0});
  back->gameObject().AddComponent<zen::Image>()->color = kNight;
  Shape("Field", c, {720, 380}, {0, -200}, Color::Hex(0x6aa85b), zen::ImageShape::RoundedRect, 40);
  for (int i = 0; i < kSoldiers; ++i) {
    std::string n = "Soldier" + std::to_string(i);
    v->soldiers.emplace_back(Figure(n.c_str(), c, {-300.f, -120.f - 50.f * float(i % 3)}, kBlue));
    std::string f = "Foe" + std::to_string(i);
    v->foes.emplace_back(Figure(f.c_str(), c, {300.f, -120.f - 50.f * float(i % 3)}, kRed));
  }
  zen::Text* title = Label("Title", c, {680, 160}, {0, 330}, "ZENTRILO", 120, kGold);
  title->effect = zen::TextEffect::Outline;
  title->effectColor = Color::Hex(0x2b2d42);
  title->effectDistance = {4, -4};
  v->title = &title->gameObject();
  v->caption =
      &Label("Caption", c, {680, 80}, {0, 200}, "DRAW YOUR ARMY. WIN THE BATTLE.", 38, kWhite)->gameObject();
  Label("Tag", c, {300, 50}, {24, -40}, "HOUSE VIDEO", 28, Color(1, 1, 1, 0.6f), {0, 1})
      ->rectTransform()
      ->SetPivot({0, 0.5f});
  // The pivot on the right edge makes 24 the gap to the screen's edge; centred on that point, the
  // 380 wide box would stick out by 166.
  v->countdown = Label("Countdown", c, {380, 60}, {-24, -40}, "", 30, kWhite, {1, 1});
  v->countdown->rectTransform()->SetPivot({1, 0.5f});
  RectTransform* close = Rect("HouseVideoClose", c, {84, 84}, {-60, -120}, {1, 1});
  zen::Image* face = close->gameObject().AddComponent<zen::Image>();
  face->color = Color(1, 1, 1, 0.18f);
  face->shape = zen::ImageShape::Circle;
  Label("X", &close->transform(), {84, 84}, {0, 2}, "X", 44, kWhite);
  zen::Button* b = close->gameObject().AddComponent<zen::Button>();
  b->AddPersistentListener(v, &HouseVideo::Close);
  v->closeButton = &close->gameObject();
  Current = v;
  go->SetActive(true);
  // Fills the empty countdown and moves the figures to their starting places before the first
  // frame is drawn.
  v->Update();
  zen::Log::Info("ads: the house video plays");
  return v;
}

void HouseVideo::Update() {
  if (finished_) return;
  // Unscaled time keeps the trailer and its countdown running while the game's time scale is zero.
  elapsed_ += zen::Time::unscaledDeltaTime();
  // Rounded up, so 4.2 seconds left reads 5, and 0 comes only when the time is really over.
  int left = int(std::ceil(secondsLeft()));
  if (countdown) countdown->SetText(left > 0 ? "REWARD IN " + std::to_string(left) : "REWARD EARNED!");
  // The two armies run at each other and meet in the middle.
  float t = elapsed_ / LENGTH;
  // Reaches 1 at 0.625 of the length, 3.125 seconds in; the armies then stand still for the rest.
  float run = std::fmin(t * 1.6f, 1.f);
  // One index serves both armies, which relies on Play adding a foe for each soldier.
  for (size_t i = 0; i < soldiers.size(); ++i) {
    // The absolute sine gives hops of up to 14 units, and adding the index keeps neighbours out of
    // step.
    float bob = std::fabs(std::sin(elapsed_ * 9.f + float(i))) * 14.f;
    float y = -120.f - 50.f * float(i % 3) + bob;
    // Offsets run from -80 to 80, so at the end soldiers stand at -190 to -30 and foes at 30 to
    // 190, without crossing.
    float spread = 40.f * float(i) - 80.f;
    if (soldiers[i])
      soldiers[i]->GetComponent<RectTransform>()->SetAnchoredPosition({-260.f + 150.f * run + spread, y});
    if (foes[i]) {
      // The foes fall over one after the other once the armies meet.
      bool fallen = run >= 1.f && elapsed_ > LENGTH * 0.62f + 0.25f * float(i);
      foes[i]->GetComponent<RectTransform>()->SetAnchoredPosition(
          {260.f - 150.f * run + spread, fallen ? -200.f : y});
      foes[i]->transform().SetLocalEulerAngles({0, 0, fallen ? 90.f : 0.f});
    }
  }
  if (title) {
    float s = 1.f + 0.06f * std::sin(elapsed_ * 4.f);
    title->transform().SetLocalScale({s, s, 1});
  }
  // Comes last because Finish destroys this object; foe 4 has fallen by about 4.1 seconds, before
  // the end.
  if (elapsed_ >= LENGTH) Finish(true);
}

void HouseVideo::Close() {
  // The guard keeps a press after the end from reporting a second result.
  if (!finished_) Finish(false);
}

void HouseVideo::Finish(bool completed) {
  // Set first, so an Update or Close that still arrives does nothing.
  finished_ = true;
  zen::Log::Info(completed ? "ads: the house video played to its end"
                           : "ads: the house video was closed early");
  // Moved to a local so that the call below no longer depends on this object.
  std::function<void(bool)> done = std::move(done_);
  done_ = nullptr;
  // Cleared only if it still points here, and before the callback, which may start another
  // showing.
  if (Current.get() == this) Current = nullptr;
  zen::Destroy(&gameObject());
  if (done) done(completed);
}
