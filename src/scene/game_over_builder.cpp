/*
 * Assembles the game-over screen once, as an inactive tree of canvas objects, and stores the parts
 * in a UIGameOver that is returned to the caller. The victory and defeat panels lie over the same
 * area and both start hidden, as do the later steps, the claim and video reward buttons, the coins
 * and the firework. Button presses go either to UIGameOver itself or to the `ops` passed in. The
 * firework hangs on the main camera instead of the screen, so the camera should exist before the
 * build.
 */
#include "scene/game_over_builder.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas/button.h"
#include "platform/canvas/image.h"
#include "platform/canvas/rect_transform.h"
#include "platform/canvas/text.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/texture.h"
#include "scene/ui_layout.h"
#include "ui/celebration_particle_system.h"
#include "ui/coin_effect.h"
#include "ui/ui_button.h"
#include "ui/ui_game_over.h"
#include "ui/ui_game_over_score.h"

namespace {

using zen::Color;
using zen::GameObject;
using zen::RectTransform;
using zen::Transform;
using zen::Vec2;
using namespace UiLayout;
using namespace UiLayout::Colors;

constexpr Color kGo = Color::Hex(0xff9f1c);
// The same shade as the back of the progress bar, so unearned stars and missing progress look
// alike.
constexpr Color kSlot = Color::Hex(0xe3d7c3);

// The face is 6 units shorter than the base and sits 3 higher, so their top edges meet and a
// darker lip shows below. For a height of 110 the base spans -55 to 55 and the face -49 to 55.
zen::Button* RaisedButton(const char* name, Transform* parent, Vec2 size, Vec2 pos, Color color,
                          const std::string& text, int fontSize) {
  RectTransform* root = Rect(name, parent, size, pos);
  // The root is the darker base (and the touch target); the face sits on it, raised.
  zen::Image* base = root->gameObject().AddComponent<zen::Image>();
  base->color = Color(color.r * 0.72f, color.g * 0.72f, color.b * 0.72f, 1);
  base->shape = zen::ImageShape::RoundedRect;
  base->radius = size.y * 0.32f;
  zen::Image* face = Box("Face", &root->transform(), size - Vec2{0, 6}, {0, 3}, color, size.y * 0.32f);
  // The Button is on the root, so the face drawn over it is taken out of hit testing.
  face->raycastTarget = false;
  zen::Button* b = root->gameObject().AddComponent<zen::Button>();
  zen::Text* label = Label("Label", &root->transform(), size, {0, 2}, text, fontSize, kWhite);
  label->effect = zen::TextEffect::Shadow;
  label->effectColor = Color(0, 0, 0, 0.25f);
  return b;
}

// A five-pointed star as a white mask (tinted by the image colour), supersampled for soft edges.
zen::Sprite StarSprite() {
  // Made on the first call and shared by every later star, as testing 16 samples a pixel against
  // ten edges is too much to repeat. The unguarded check expects calls from a single thread.
  static std::shared_ptr<zen::Texture> tex;
  if (!tex) {
    constexpr int N = 128, S = 4;
    // Every byte starts at 255 and only alpha is written below, so clear pixels stay white and
    // filtering cannot darken the star's edge.
    std::vector<uint8_t> px(size_t(N * N * 4), 255);
    const float pi = 3.14159265f;
    // Ten corners alternating between the outer and inner radius, the first pointing up.
    float cx[10], cy[10];
    for (int k = 0; k < 10; ++k) {
      float r = (k % 2 == 0 ? 0.48f : 0.2f) * N;
      // Steps of 36 degrees from -90; image rows count downwards, so the negative angle points up.
      float a = -pi / 2 + k * pi / 5;
      cx[k] = N / 2.f + r * std::cos(a);
      // A five-pointed star reaches less far down than up, so it is moved down by 0.04 * 128 =
      // 5.12 pixels. Its tip then lies near row 7.7 and its lowest points near 118.8, which leaves
      // almost equal margins.
      cy[k] = N / 2.f + 0.04f * N + r * std::sin(a);
    }
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        int inside = 0;
        for (int sy = 0; sy < S; ++sy)
          for (int sx = 0; sx < S; ++sx) {
            // Sample points are the centres of a 4 x 4 grid in the pixel: 0.125, 0.375, 0.625 and
            // 0.875.
            float fx = x + (sx + 0.5f) / S, fy = y + (sy + 0.5f) / S;
            bool in = false;  // even-odd rule over the star's outline
            // `j` trails `i` by one corner, starting with the closing edge from 9 to 0. Only edges
            // that cross the sample's row reach the division, so it never divides by zero.
            for (int i = 0, j = 9; i < 10; j = i++)
              if ((cy[i] > fy) != (cy[j] > fy) &&
                  fx < (cx[j] - cx[i]) * (fy - cy[i]) / (cy[j] - cy[i]) + cx[i])
                in = !in;
            inside += in;
          }
        // Coverage becomes alpha: 8 of 16 samples inside gives 127, all 16 give 255.
        px[size_t((y * N + x) * 4 + 3)] = uint8_t(255 * inside / (S * S));
      }
    tex = zen::Texture::Create(N, N, zen::TextureFormat::RGBA8, px.data());
  }
  zen::Sprite s;
  s.texture = tex;
  return s;
}

zen::Image* Star(const char* name, Transform* parent, float size, Vec2 pos, Color color) {
  zen::Image* img = Box(name, parent, {size, size}, pos, color, 0);
  img->sprite = StarSprite();
  img->preserveAspect = true;
  return img;
}

// The coin of the counter, drawn from shapes.
GameObject* Coin(const char* name, Transform* parent, float size, Vec2 pos) {
  zen::Image* c = Disc(name, parent, size, pos, kGold);
  // The inner disc and the mark are nested under the outer disc, so a coin moves, scales and hides
  // as one object.
  zen::Image* inner = Disc("Inner", &c->transform(), size * 0.7f, {0, 0}, Color::Hex(0xffd966));
  Label("Mark", &inner->transform(), {size, size}, {0, 1}, "C", int(size * 0.45f), Color::Hex(0xb07d12));
  return &c->gameObject();
}

// The firework: a few bursts in front of the camera, above the field and behind the panel's text.
GameObject* BuildFirework() {
  // Without a main camera the firework is still built, but has no parent and its position counts
  // from the world's origin.
  zen::Camera* cam = zen::Camera::main();
  GameObject* root = GameObject::Create("Celebration", cam ? &cam->transform() : nullptr);
  root->SetActive(false);
  root->transform().SetLocalPosition({0, 1.5f, 14});
  CelebrationParticleSystem* c = root->AddComponent<CelebrationParticleSystem>();
  c->maxWaitForNextParticle = 0.6f;
  c->minRandomXRange = -4.5f;
  c->maxRandomXRange = 4.5f;
  c->minRandomYRange = 0.5f;
  c->maxRandomYRange = 5.5f;
  const Color colors[][2] = {{Color::Hex(0xffc83d), Color::Hex(0xff6b35)},
                             {Color::Hex(0x5bc0eb), Color::Hex(0xffffff)},
                             {Color::Hex(0xe15554), Color::Hex(0xffd1dc)},
                             {Color::Hex(0x9bc53d), Color::Hex(0xfde74c)}};
  // The count has to match the rows of `colors`.
  for (int i = 0; i < 4; ++i) {
    GameObject* go = GameObject::Create(("Burst" + std::to_string(i)).c_str(), &root->transform());
    // Each burst is off by itself too, so switching on the root does not fire all four together.
    go->SetActive(false);
    zen::ParticleSystem* ps = go->AddComponent<zen::ParticleSystem>();
    ps->playOnAwake = false;
    ps->looping = false;
    ps->duration = 0.1f;
    // No steady stream: all 70 particles come from the single burst at time 0, and the system does
    // not loop.
    ps->rateOverTime = 0;
    ps->bursts = {{0.f, 70}};
    ps->shape = zen::ParticleShape::Sphere;
    ps->shapeRadius = 0.05f;
    ps->startSpeed = {3.f, 5.5f};
    ps->startLifetime = {0.8f, 1.3f};
    ps->startSize = {0.12f, 0.22f};
    ps->startColor = colors[i][0];
    ps->startColor2 = colors[i][1];
    ps->startColorRandom = true;
    ps->gravityModifier = 0.35f;
    ps->drag = 0.3f;
    ps->colorOverLifetimeEnabled = true;
    ps->additive = true;
    c->particleSystems.emplace_back(ps);
  }
  return root;
}

}  // namespace

UIGameOver* GameOverBuilder::Build(Transform* displayRoot, Transform* coinCounter, UIButton* ops) {
  RectTransform* screenRt = Stretch(RectTransform::Create(SCREEN, displayRoot));
  GameObject& screen = screenRt->gameObject();
  // Switched off before the component is added, so UIGameOver cannot wake before all its fields
  // are filled.
  screen.SetActive(false);
  Transform* s = &screenRt->transform();
  UIGameOver* g = screen.AddComponent<UIGameOver>();
  // Agrees with the panels below, where Step1 is the only step left active.
  g->step = 1;

  // Dims the field and keeps touches off it while the screen is up.
  zen::Image* dim = Stretch(RectTransform::Create("Backdrop", s))->gameObject().AddComponent<zen::Image>();
  // Created as the first child, so the panels that follow are drawn over it.
  dim->color = Color(0.08f, 0.09f, 0.16f, 0.55f);

  // Victory.
  RectTransform* winRt = Stretch(RectTransform::Create("Win", s));
  Transform* w = &winRt->transform();
  g->win = &winRt->gameObject();
  zen::Text* title = Label("WinTitle", w, {680, 150}, {0, 400}, "VICTORY!", 104, kGold);
  title->effect = zen::TextEffect::Outline;
  title->effectColor = kInk;
  title->effectDistance = {4, -4};
  // Spans y from -220 to 300, which leaves the title above it and the buttons below it clear of
  // the card.
  zen::Image* card = Box("WinCard", w, {600, 520}, {0, 40}, kPaper, 48);
  Transform* k = &card->transform();

  // The three steps each fill the same card and are meant to be shown one at a time; title and
  // buttons stay outside them.
  RectTransform* step1 = Stretch(RectTransform::Create("Step1", k));
  Transform* s1 = &step1->transform();
  g->step1 = &step1->gameObject();
  Label("ScoreTitle", s1, {400, 60}, {0, 190}, "SCORE", 40, Color::Hex(0x8d8a9c));
  g->score = Label("Score", s1, {420, 110}, {0, 115}, "0", 96, kInk);
  const float starX[3] = {-165, 0, 165}, starY[3] = {-70, -40, -70}, starSize[3] = {140, 170, 140};
  for (int i = 0; i < 3; ++i) {
    std::string slot = "StarSlot" + std::to_string(i + 1);
    // The slot is made before its star at the same place and size, so a star at full scale hides
    // it completely.
    Star(slot.c_str(), s1, starSize[i], {starX[i], starY[i]}, kSlot);
    std::string name = "Star" + std::to_string(i + 1);
    zen::Image* star = Star(name.c_str(), s1, starSize[i], {starX[i], starY[i]}, kGold);
    // At scale zero only the slot is seen. Activating the star is not enough to show it; its scale
    // has to be raised.
    star->transform().SetLocalScale(zen::Vec3::Zero());
    g->stars.emplace_back(&star->gameObject());
  }
  // Sits on the Step1 object, so it is active only while that step is.
  UIGameOverScore* scores = step1->gameObject().AddComponent<UIGameOverScore>();
  scores->bestScoreText = Label("BestScore", s1, {400, 50}, {0, -200}, "", 34, Color::Hex(0x8d8a9c));

  RectTransform* step2 = Stretch(RectTransform::Create("Step2", k));
  Transform* s2 = &step2->transform();
  g->step2 = &step2->gameObject();
  Label("CoinsTitle", s2, {440, 60}, {0, 190}, "YOUR REWARD", 40, Color::Hex(0x8d8a9c));
  Coin("RewardCoin", s2, 150, {0, 60});
  g->coinScore = Label("CoinScore", s2, {300, 100}, {0, -75}, "0", 88, kInk);
  step2->gameObject().SetActive(false);

  RectTransform* step3 = Stretch(RectTransform::Create("Step3", k));
  Transform* s3 = &step3->transform();
  g->step3 = &step3->gameObject();
  Label("UnlockTitle", s3, {520, 60}, {0, 190}, "NEW TROOP", 44, Color::Hex(0x8d8a9c));
  zen::Image* frame = Disc("UnlockFrame", s3, 190, {0, 50}, Color::Hex(0xe8dcc6));
  zen::Image* pic = Disc("Unlockable", &frame->transform(), 150, {0, 0}, kBlue);
  // Keeps a picture that is not square from being squeezed into the round area.
  pic->preserveAspect = true;
  g->unlockableImage = pic;
  // Groups the bar's parts so they can be hidden together; the "UNLOCKED!" badge takes the same
  // place at y = -120.
  RectTransform* progress = Rect("Progress", s3, {460, 60}, {0, -120});
  g->progress = &progress->gameObject();
  zen::Image* bar = Box("ProgressBack", &progress->transform(), {460, 48}, {0, 0}, Color::Hex(0xe3d7c3), 24);
  zen::Image* fill = Box("ProgressFill", &bar->transform(), {448, 36}, {0, 0}, kYes, 18);
  // `fillAmount` cuts the image from the right instead of scaling it, so the rounded left end
  // keeps its shape: 0.25 shows the left 112 of 448 units.
  fill->type = zen::ImageType::Filled;
  fill->fillMethod = zen::FillMethod::Horizontal;
  fill->fillOrigin = zen::FILL_ORIGIN_LEFT;
  fill->fillAmount = 0;
  g->progressFill = fill;
  zen::Image* unlocked = Box("NewObj", s3, {380, 70}, {0, -120}, kNo, 35);
  Label("Text", &unlocked->transform(), {380, 70}, {0, 1}, "UNLOCKED!", 40, kWhite);
  // Starts hidden because it would lie over the progress bar.
  unlocked->gameObject().SetActive(false);
  g->newObj = &unlocked->gameObject();
  step3->gameObject().SetActive(false);

  zen::Button* next = RaisedButton("NextButton", w, {300, 110}, {0, -340}, kGo, "NEXT", 54);
  next->AddPersistentListener(g, &UIGameOver::NextPressed);
  g->nextButton = next;
  // Shares its place with the next button, so only one of the two should be active; the screen
  // starts with NEXT.
  zen::Button* claim = RaisedButton("ClaimButton", w, {300, 110}, {0, -340}, kYes, "CLAIM", 54);
  claim->AddPersistentListener(g, &UIGameOver::Claim);
  claim->gameObject().SetActive(false);
  g->claimButton = &claim->gameObject();
  zen::Button* triple =
      RaisedButton("TripleCoinButton", w, {380, 90}, {0, -470}, kBlue, "x3 COINS (VIDEO)", 36);
  // The video reward goes through `ops`, while NEXT and CLAIM act on the screen's own steps.
  triple->AddPersistentListener(ops, &UIButton::WatchToEarnTripleCoin);
  triple->gameObject().SetActive(false);
  g->tripleRewardAdButton = triple;
  winRt->gameObject().SetActive(false);

  // Defeat.
  RectTransform* failRt = Stretch(RectTransform::Create("Fail", s));
  Transform* f = &failRt->transform();
  g->fail = &failRt->gameObject();
  zen::Text* lost = Label("FailTitle", f, {680, 150}, {0, 330}, "DEFEAT", 104, kNo);
  lost->effect = zen::TextEffect::Outline;
  lost->effectColor = kInk;
  lost->effectDistance = {4, -4};
  Label("FailHint", f, {640, 70}, {0, 200}, "YOUR ARMY HAS FALLEN", 38, kWhite);
  // Retry and skip are left active and so appear with the defeat panel, with no steps between.
  zen::Button* retry = RaisedButton("RetryButton", f, {360, 120}, {0, -40}, kGo, "RETRY", 58);
  retry->AddPersistentListener(ops, &UIButton::Replay);
  g->retryLevelButton = retry;
  zen::Button* skip =
      RaisedButton("SkipLevelButton", f, {400, 100}, {0, -190}, kBlue, "SKIP LEVEL (VIDEO)", 36);
  skip->AddPersistentListener(ops, &UIButton::WatchToSkipLevel);
  g->skipLevelButton = skip;
  failRt->gameObject().SetActive(false);

  // The coin burst: from the middle of the card to the coin counter.
  RectTransform* burst = Rect("CoinEffect", s, {10, 10}, {0, 60});
  CoinEffect* effect = burst->gameObject().AddComponent<CoinEffect>();
  RectTransform* endMark = Rect("LocalEndPoint", &burst->transform(), {1, 1}, {0, 0});
  effect->endPoint = coinCounter;
  effect->localEndPoint = &endMark->transform();
  effect->minArea = -160;
  effect->maxArea = 160;
  effect->startMoveDurationMin = 0.25f;
  effect->startMoveDurationMax = 0.45f;
  effect->endMoveDurationMin = 0.45f;
  effect->endMoveDurationMax = 0.7f;
  effect->endScale = 0.35f;
  // The twelve coins are built ahead, hidden and stacked at the burst's centre, so the effect has
  // them ready instead of creating objects as it plays.
  for (int i = 0; i < 12; ++i) {
    std::string name = "Coin" + std::to_string(i);
    GameObject* c = Coin(name.c_str(), &burst->transform(), 56, {0, 0});
    c->SetActive(false);
    effect->coins.emplace_back(&c->transform());
  }
  // Last child of the screen, so flying coins are drawn over both panels.
  burst->gameObject().SetActive(false);
  g->coinEffect = &burst->gameObject();

  // Not a child of the screen, so hiding the screen does not hide it; it has to be switched
  // through `celebration`.
  g->celebration = BuildFirework();
  return g;
}
