// Pictures drawn offscreen: the deploy-bar sprites of the troop types, and a line-up of every troop
// of both sides in each animation as seen from the battle camera. The PNGs are written next to the
// test binary (troop_sprites.png, lineup_<pose>.png, lineup_closeup.png) for a person to look at.
#include <cstdio>
#include <fstream>

#include "battle/soldier_animations.h"
#include "battle/troop_sprite_renderer.h"
#include "platform/canvas/image.h"
#include "platform/canvas/rect_transform.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_capture.h"
#include "platform/render/ui_draw_list.h"
#include "platform/render/window.h"
#include "soldier_fixture.h"
#include "ui/deploy_troop_picture.h"

namespace battle_test {
namespace {

class TroopPicturesTest : public SoldierFixture {
 protected:
  static void SetUpTestSuite() {
    window_ = new zen::Window();
    zen::WindowConfig cfg;
    cfg.headless = true;
    cfg.width = 540;
    cfg.height = 960;
    if (!window_->Open(cfg)) {
      delete window_;
      window_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no GL context can be created here";
    window_->SetSize(540, 960);
    zen::RenderSettings::Reset();
    zen::UiDrawQueue::Clear();
    TroopSpriteRenderer::ClearCache();
  }

  static void WritePng(const std::string& path, int w, int h, int channels, const std::vector<uint8_t>& px) {
    auto png = zen::ScreenCapture::EncodePng(w, h, channels, px.data());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }

  static inline zen::Window* window_ = nullptr;
};

// Where frames are drawn only when asked for (headless), the deploy bar's pictures are made only
// for such a frame, all in it, and making one never makes a frame drawn that nobody asked for: a
// picture costs as much to render as a frame, and a battle nobody looks at made sixteen of them.
TEST_F(TroopPicturesTest, OnlyAFrameThatIsDrawnGetsTheDeployBarsPictures) {
  zen::Renderer& renderer = world->GetOrAddSubsystem<zen::Renderer>();
  renderer.drawEveryFrame = false;
  const char* names[] = {"Swordsman", "Archer", "Clubber"};
  for (const char* name : names) {
    zen::RectTransform* rt = zen::RectTransform::Create(name, nullptr);
    auto* portrait = rt->gameObject().AddComponent<DeployTroopPicture>();
    portrait->templateName = name;
    portrait->picture = rt->gameObject().AddComponent<zen::Image>();
  }
  for (int i = 0; i < 20; ++i) world->Frame(1 / 60.f);
  for (const char* name : names) EXPECT_FALSE(TroopSpriteRenderer::IsCached(name)) << name;
  EXPECT_FALSE(renderer.willDrawFrame()) << "a picture asked for a frame of its own";
  renderer.RequestFrame();  // a screenshot
  world->Frame(1 / 60.f);
  for (const char* name : names) EXPECT_TRUE(TroopSpriteRenderer::IsCached(name)) << name;
  EXPECT_FALSE(renderer.willDrawFrame()) << "the frame was drawn and no other asked for";
  // A picture made while a frame is asked for keeps that frame asked for.
  TroopSpriteRenderer::ClearCache();
  renderer.RequestFrame();
  RenderTroopSprite("Samurai");
  EXPECT_TRUE(renderer.willDrawFrame());
}

TEST_F(TroopPicturesTest, SpritesAreSquareCutOutsOfThePlayersSoldier) {
  zen::Sprite s = RenderTroopSprite("Swordsman");
  ASSERT_TRUE(s.texture);
  const int n = TroopSpriteRenderer::SPRITE_SIZE;
  ASSERT_EQ(s.texture->width(), n);
  ASSERT_EQ(s.texture->height(), n);
  const auto& px = s.texture->pixels();
  auto at = [&](int x, int y) { return &px[(size_t(y) * n + x) * 4]; };
  for (auto [x, y] : {std::pair{1, 1}, {n - 2, 1}, {1, n - 2}, {n - 2, n - 2}})
    EXPECT_EQ(at(x, y)[3], 0) << "corner " << x << "," << y << " shows the background";
  int opaque = 0, blue = 0;
  for (int i = 0; i < n * n; ++i) {
    const uint8_t* p = &px[size_t(i) * 4];
    if (p[3] > 250) ++opaque;
    if (p[3] > 250 && p[2] > p[0] + 60) ++blue;
  }
  EXPECT_GT(opaque, n * n / 10) << "the figure fills a good part of the picture";
  EXPECT_LT(opaque, n * n / 2);
  EXPECT_GT(blue, n * n / 40) << "dressed for the player's side";
  // Kept per troop; other troops get their own picture; unknown names get none.
  EXPECT_EQ(RenderTroopSprite("Swordsman").texture, s.texture);
  EXPECT_NE(RenderTroopSprite("Samurai").texture, s.texture);
  zen::Log::SetEcho(false);
  EXPECT_FALSE(RenderTroopSprite("Nobody").texture);
  zen::Log::SetEcho(true);

  // A contact sheet of every troop's picture on a deploy-bar colour.
  const auto& troops = roster().troops;
  const int cols = 4, rows = int((troops.size() + cols - 1) / cols), pad = 8;
  const int W = cols * (n + pad) + pad, H = rows * (n + pad) + pad;
  std::vector<uint8_t> sheet(size_t(W) * H * 3);
  for (size_t i = 0; i < sheet.size(); i += 3) sheet[i] = 0x2a, sheet[i + 1] = 0x36, sheet[i + 2] = 0x5c;
  for (size_t t = 0; t < troops.size(); ++t) {
    zen::Sprite sp = RenderTroopSprite(troops[t].name);
    ASSERT_TRUE(sp.texture) << troops[t].name;
    const int ox = pad + int(t % cols) * (n + pad), oy = pad + int(t / cols) * (n + pad);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const uint8_t* p = &sp.texture->pixels()[(size_t(y) * n + x) * 4];
        uint8_t* o = &sheet[(size_t(oy + y) * W + ox + x) * 3];
        const float a = p[3] / 255.f;
        for (int c = 0; c < 3; ++c) o[c] = uint8_t(float(p[c]) * a + float(o[c]) * (1 - a) + 0.5f);
      }
  }
  WritePng("troop_sprites.png", W, H, 3, sheet);
}

/// Every troop of both sides on a meadow, seen from about 15 m as in battle.
class LineupTest : public TroopPicturesTest {
 protected:
  void SetUp() override {
    TroopPicturesTest::SetUp();
    if (!window_) return;
    window_->SetSize(1280, 720);
    zen::GameObject* ground = zen::GameObject::Create("Ground");
    auto grass = zen::Material::Create(zen::Color::Hex(0x7ccf5a), "Grass");
    ground->AddComponent<zen::MeshRenderer>(zen::MeshBuilder().Plane(60, 40).Build("ground"), grass);
    zen::GameObject* sun = zen::GameObject::Create("Sun");
    sun->transform().SetRotation(zen::Quat::Euler(50, -35, 0));
    sun->AddComponent<zen::Light>();
    zen::GameObject* cam = zen::GameObject::Create("LineupCamera");
    camera = cam->AddComponent<zen::Camera>();
    camera->SetFieldOfView(40);
    camera->SetBackgroundColor(zen::Color::Hex(0x9fd8ff));
  }

  /// Places every troop of both sides: the player's in front, the enemy's behind, all facing the
  /// camera, each `state` at a staggered phase.
  void Place(const char* state, int victory = 0) {
    for (zen::GameObject* g : models) world->DestroyImmediate(g);
    models.clear();
    const auto& troops = roster().troops;
    for (int side = 0; side < 2; ++side)
      for (size_t i = 0; i < troops.size(); ++i) {
        SoldierLook* tmpl = Look(*Template(troops[i].name));
        const float x = (float(i) - float(troops.size() - 1) * 0.5f) * 1.12f;
        zen::GameObject* g =
            world->Instantiate(tmpl->gameObject(), {x, 0, side * 2.4f}, zen::Quat::Euler(0, 180, 0));
        SoldierLook* look = g->GetComponent<SoldierLook>();
        look->ApplySide(side == 0);
        zen::Animator* anim = look->anim.get();
        anim->SetBool(SoldierAnimations::WALK,
                      std::string(state) != SoldierAnimations::IDLE_STATE && victory == 0);
        if (std::string(state) == SoldierAnimations::WALK_STATE)
          anim->SetInteger(SoldierAnimations::WALK_INDEX, SoldierAnimations::WALKING_GAIT);
        anim->SetInteger(SoldierAnimations::VICTORY, victory);
        anim->Play(state, 0.1f + 0.37f * float(i % 5));
        anim->Advance(0);
        models.push_back(g);
      }
  }

  void Shoot(const std::string& file, const zen::Vec3& eye, const zen::Vec3& target) {
    camera->transform().SetPosition(eye);
    camera->transform().LookAt(target);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(TroopSpriteRenderer::DrawAlone(*camera, w, h, rgb));
    last = rgb;
    WritePng(file, w, h, 3, rgb);
  }

  zen::Camera* camera = nullptr;
  std::vector<zen::GameObject*> models;
  std::vector<uint8_t> last;
};

TEST_F(LineupTest, EveryTroopOfBothSidesInEachAnimation) {
  struct Shot {
    const char* file;
    const char* state;
    int victory;
  };
  const Shot shots[] = {{"lineup_idle.png", SoldierAnimations::IDLE_STATE, 0},
                        {"lineup_walk.png", SoldierAnimations::WALK_STATE, 0},
                        {"lineup_run.png", SoldierAnimations::RUN_STATE, 0},
                        {"lineup_victory1.png", "Victory1", 1},
                        {"lineup_victory2.png", "Victory2", 2},
                        {"lineup_victory3.png", "Victory3", 3}};
  const zen::Vec3 target{0, 0.9f, 1.2f};
  const zen::Vec3 battleEye = target + zen::Vec3{0, 8.5f, -12.f};  // about 15 m away
  for (const Shot& s : shots) {
    Place(s.state, s.victory);
    Shoot(s.file, battleEye, target);
    // Both sides show: blue and red pixels.
    int blue = 0, red = 0;
    for (size_t i = 0; i < last.size(); i += 3) {
      const int r = last[i], g = last[i + 1], b = last[i + 2];
      if (b > r + 70 && b > g + 20) ++blue;
      if (r > b + 90 && r > g + 90) ++red;
    }
    EXPECT_GT(blue, 2000) << s.file;
    EXPECT_GT(red, 2000) << s.file;
  }
  Place(SoldierAnimations::IDLE_STATE);
  Shoot("lineup_closeup.png", {-4.5f, 2.6f, -4.2f}, {-4.5f, 1.0f, 1.2f});
}

}  // namespace
}  // namespace battle_test
