// Pictures drawn offscreen and checked pixel by pixel. Each test also saves its frame as a PNG
// next to the test binary (render_<test>.png) for a person to look at.
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/render_settings.h"
#include "platform/render/screen.h"
#include "platform/render/screen_capture.h"
#include "platform/render/ui_draw_list.h"
#include "platform/render/window.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace zen {
namespace {

// One pixel of a finished frame, each channel 0 to 255, widened from the bytes ReadPixel fills in.
struct Rgb {
  int r, g, b;
};

// The frame is small and upright, with its centre at (90, 160). The UI tests give corners and
// probes as plain pixel numbers, so those have to be worked out again if this size changes.
constexpr int kW = 180, kH = 320;
// As bytes this is (51, 102, 204): MakeCamera's default background, and what a probe must read
// where nothing covers it.
const Color kSky = Color::Hex(0x3366cc);

// One headless window serves the whole suite, while gtest builds a new fixture, and so a new
// World, for each test. A test sets up objects with the Make helpers, calls Draw, then probes the
// frame with Pixel.
class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = new Window();
    WindowConfig cfg;
    cfg.headless = true;
    cfg.width = kW;
    cfg.height = kH;
    // A null window_ is the sign that opening failed: SetUp then skips the test and TearDown saves
    // nothing.
    if (!window_->Open(cfg)) {
      delete window_;
      window_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  // The clock, render settings and UI queue are reached through static calls, not through the
  // World, so what one test leaves in them is cleared before the next. The skip returns from
  // SetUp, so without a window none of the resets run.
  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no GL context can be created here";
    Time::Reset();
    RenderSettings::Reset();
    UiDrawQueue::Clear();
  }
  void TearDown() override {
    // gtest runs TearDown after a skipped test too, when there is no frame to save.
    if (!window_) return;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ScreenCapture::SavePng("render_" + name + ".png");
  }

  Camera* MakeCamera(const Vec3& pos, const Vec3& target, const Color& bg = kSky) {
    auto* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform().SetPosition(pos);
    go->transform().LookAt(target);
    auto* cam = go->AddComponent<Camera>();
    cam->SetBackgroundColor(bg);
    cam->SetFieldOfView(40);
    return cam;
  }
  // Angles are in degrees. A first angle of 90 aims the light straight down, so the default of 50
  // comes in at a slant from above.
  Light* MakeLight(const Vec3& euler = {50, -30, 0}) {
    auto* go = GameObject::Create("Sun");
    go->transform().SetRotation(Quat::Euler(euler));
    return go->AddComponent<Light>();
  }
  // Each call builds a mesh of its own, so two boxes made here do not share one. The instancing
  // test needs a common mesh and therefore places its copies itself.
  MeshRenderer* MakeBox(const Vec3& pos, std::shared_ptr<Material> mat, const Vec3& size = {1, 1, 1}) {
    auto* go = GameObject::Create("Box");
    go->transform().SetPosition(pos);
    return go->AddComponent<MeshRenderer>(MeshBuilder().Box(size).Build("box"), std::move(mat));
  }
  // A change to a material, transform or profile shows in Pixel only after another Draw, since the
  // probes read the last finished frame.
  void Draw(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Frame(1 / 60.f);
  }
  // y counts down from the top row, the opposite way to WorldToScreenPoint. A failed read is
  // reported without stopping the test, and the zeroed bytes then give black instead of leftover
  // memory.
  static Rgb Pixel(int x, int y) {
    uint8_t p[3] = {0, 0, 0};
    EXPECT_TRUE(ScreenCapture::ReadPixel(x, y, p));
    return {p[0], p[1], p[2]};
  }
  // Adding 0.5 before the cut to int rounds to the nearest byte: 0.6 * 255 + 0.5 = 153.5 gives
  // 153. The tolerance applies to each channel separately, up or down.
  static void ExpectColor(Rgb p, Color c, int tol, const char* what) {
    EXPECT_NEAR(p.r, int(c.r * 255 + 0.5f), tol) << what;
    EXPECT_NEAR(p.g, int(c.g * 255 + 0.5f), tol) << what;
    EXPECT_NEAR(p.b, int(c.b * 255 + 0.5f), tol) << what;
  }

  World world;
  static inline Window* window_ = nullptr;
};

TEST_F(RenderTest, LitRedBoxShowsRedInTheCentre) {
  MakeCamera({0, 1.2f, -4}, {0, 0, 0});
  MakeLight();
  MakeBox({0, 0, 0}, Material::Create(Color::Red()));
  Draw();
  const Rgb c = Pixel(kW / 2, kH / 2);
  // The box is lit, so its exact shade depends on the light; wide bounds check the hue, while the
  // unlit background below can be held to 2.
  EXPECT_GT(c.r, 150);
  EXPECT_LT(c.g, 70);
  EXPECT_LT(c.b, 70);
  ExpectColor(Pixel(2, 2), kSky, 2, "background at the corner");
  EXPECT_EQ(Screen::width(), kW);
  EXPECT_EQ(Screen::height(), kH);
}

TEST_F(RenderTest, FadingMaterialShowsTheBackgroundAtAlphaZero) {
  MakeCamera({0, 0, -4}, {0, 0, 0});
  MakeLight();
  auto mat = Material::Create(Color::Red().WithAlpha(0));
  mat->SetRenderMode(RenderMode::Fade);
  MakeBox({0, 0, 0}, mat);
  Draw();
  ExpectColor(Pixel(kW / 2, kH / 2), kSky, 2, "alpha 0");
  // The renderer shares this material, so changing its colour here reaches the box in the next
  // frame without touching the renderer.
  mat->SetColor(Color::Red().WithAlpha(0.5f));
  Draw();
  const Rgb half = Pixel(kW / 2, kH / 2);
  EXPECT_GT(half.r, 60);                         // some red
  // The bound is 204 * 0.35, about 71. An even mix would leave 204 * 0.5 = 102 of the sky's blue,
  // so there is room for rounding and blending differences.
  EXPECT_GT(half.b, int(kSky.b * 255 * 0.35f));  // and some of the background through it
}

// One card is drawn in three states, changing one thing at a time. The material is unlit, so the
// green comes out exact without a light in the scene.
TEST_F(RenderTest, FacesSeenFromBehindAreCulled) {
  MakeCamera({0, 0, -4}, {0, 0, 0});
  auto* go = GameObject::Create("Card");
  auto mat = Material::Create(Color::Green());
  mat->SetUnlit(true);
  go->AddComponent<MeshRenderer>(MeshBuilder().Plane(2, 2).Build("plane"), mat);
  go->transform().SetRotation(Quat::Euler(-90, 0, 0));  // facing the camera (-z)
  Draw();
  ExpectColor(Pixel(kW / 2, kH / 2), Color::Green(), 3, "front");
  go->transform().SetRotation(Quat::Euler(90, 0, 0));  // facing away
  Draw();
  ExpectColor(Pixel(kW / 2, kH / 2), kSky, 2, "back");
  // The card still faces away, so only the material's setting can bring it back.
  mat->SetDoubleSided(true);
  Draw();
  ExpectColor(Pixel(kW / 2, kH / 2), Color::Green(), 3, "double sided");
}

TEST_F(RenderTest, UiRoundedRectFillsInsideButNotItsCorners) {
  MakeCamera({0, 0, -4}, {0, 0, 0});
  UiDrawList list;
  UiQuad q;
  // Corners run clockwise from the top left, in pixels from the top left of the screen.
  q.corners[0] = {40, 60}, q.corners[1] = {140, 60}, q.corners[2] = {140, 160}, q.corners[3] = {40, 160};
  q.color = Color::Hex(0xffcc00);
  q.shape = UiShape::RoundedRect;
  q.radius = 30;
  list.quads.push_back(q);
  UiDrawQueue::Submit(list);
  Draw();
  ExpectColor(Pixel(90, 110), Color::Hex(0xffcc00), 2, "inside");
  // The corner's arc has its centre at (70, 90) and a radius of 30. This pixel lies 28 across and
  // 28 up from there, about 39.6 away, so it falls outside the shape.
  ExpectColor(Pixel(42, 62), kSky, 2, "rounded-off corner");
  // Just as close to the top edge, but between x = 70 and x = 110, where the edge is straight.
  ExpectColor(Pixel(90, 62), Color::Hex(0xffcc00), 2, "top edge middle");
  EXPECT_EQ(UiDrawQueue::listCount(), 0);  // cleared after drawing
  EXPECT_GE(Renderer::stats().uiDrawCalls, 1);
  // Nothing is submitted before this frame: UI has to be handed over again for each frame in which
  // it should show.
  Draw();
  ExpectColor(Pixel(90, 110), kSky, 2, "next frame without a submit");
}

TEST_F(RenderTest, UiListsDrawInSortOrderAndFillsCut) {
  MakeCamera({0, 0, -4}, {0, 0, 0});
  auto quad = [](float x0, float y0, float x1, float y1, Color c) {
    UiQuad q;
    q.corners[0] = {x0, y0}, q.corners[1] = {x1, y0}, q.corners[2] = {x1, y1}, q.corners[3] = {x0, y1};
    q.color = c;
    return q;
  };
  UiDrawList top, bottom;
  top.sortOrder = 5;
  top.quads.push_back(quad(20, 20, 100, 100, Color::Red()));
  bottom.sortOrder = 1;
  bottom.quads.push_back(quad(60, 60, 160, 160, Color::Green()));
  UiQuad bar = quad(20, 200, 160, 240, Color::White());
  bar.fill = UiFill::Horizontal;
  bar.fillAmount = 0.25f;  // 20 .. 55
  bottom.quads.push_back(bar);
  UiDrawQueue::Submit(top);  // submitted first, drawn last
  UiDrawQueue::Submit(bottom);
  Draw();
  // The red quad covers 20 to 100 and the green one 60 to 160 both ways, so (80, 80) lies in both
  // and (140, 140) in the green one alone.
  ExpectColor(Pixel(80, 80), Color::Red(), 2, "overlap: higher sort order on top");
  ExpectColor(Pixel(140, 140), Color::Green(), 2, "lower list elsewhere");
  ExpectColor(Pixel(40, 220), Color::White(), 2, "filled part");
  ExpectColor(Pixel(100, 220), kSky, 2, "unfilled part");
}

TEST_F(RenderTest, InstancingKeepsDrawCallsFlatAsCopiesGrow) {
  MakeCamera({0, 12, -18}, {0, 0, 0});
  MakeLight();
  auto red = Material::Create(Color::Red()), blue = Material::Create(Color::Blue());
  // Copies can share a draw call only while they share both mesh and material, so one mesh is
  // built here and passed to every box.
  auto box = MeshBuilder().RoundedBox({0.8f, 0.8f, 0.8f}, 0.15f).Build("box");
  auto place = [&](int n, const std::shared_ptr<Material>& m, float z) {
    for (int i = 0; i < n; ++i) {
      auto* go = GameObject::Create("b");
      // Rows of twenty, one unit apart: i = 45 lands at x = 5 - 10 = -5 and z + 2. The first call
      // fills the row at z = 0 and the second the nine rows from 1 to 9, so no boxes coincide.
      go->transform().SetPosition({float(i % 20) - 10, 0, z + float(i / 20)});
      go->AddComponent<MeshRenderer>(box, m);
    }
  };
  place(20, red, 0);
  Draw();
  const int few = Renderer::stats().drawCalls;
  place(180, red, 1);
  Draw();
  EXPECT_EQ(Renderer::stats().drawCalls, few);
  EXPECT_EQ(Renderer::stats().instances, 200);
  EXPECT_LE(few, 3);  // shadow pass + colour pass (+ nothing else)
  place(50, blue, -5);
  Draw();
  EXPECT_EQ(Renderer::stats().drawCalls, few + 1);  // one more for the new material (shadows share the mesh)
}

TEST_F(RenderTest, ShadowDarkensTheGroundUnderABox) {
  MakeCamera({0, 8, -6}, {0, 0, 0});
  MakeLight({90, 0, 0});  // straight down
  auto ground = GameObject::Create("Ground");
  ground->AddComponent<MeshRenderer>(MeshBuilder().Plane(20, 20).Build("ground"),
                                     Material::Create(Color(0.6f, 0.6f, 0.6f)));
  // The box spans -0.6 to 0.6 in x and z, so the ground at z = -0.45 below it is in shadow. The
  // camera's line of sight to that spot passes the height of 1.5 at about z = -1.49, in front of
  // the box, so the box does not hide it.
  auto* box = MakeBox({0, 1.5f, 0}, Material::Create(Color::Hex(0x33aa44)), {1.2f, 0.3f, 1.2f});
  Draw();
  // The box hovers: its shadow lies straight below on the ground, shifted on screen from the box.
  const Vec3 shadowSpot = Camera::main()->WorldToScreenPoint({0, 0, -0.45f});
  const Vec3 litSpot = Camera::main()->WorldToScreenPoint({1.3f, 0, -0.45f});
  // WorldToScreenPoint counts y from the bottom and Pixel from the top, hence the flip: a y of 100
  // becomes row 219.
  const Rgb inShadow = Pixel(int(shadowSpot.x), kH - 1 - int(shadowSpot.y));
  const Rgb lit = Pixel(int(litSpot.x), kH - 1 - int(litSpot.y));
  EXPECT_LT(inShadow.r + inShadow.g + inShadow.b, (lit.r + lit.g + lit.b) * 3 / 4);
  // With the caster switched off the same pixel must match the lit ground, which shows that the
  // darkening was the shadow and not the box or the angle.
  box->shadowCasting = false;
  Draw();
  const Rgb noShadow = Pixel(int(shadowSpot.x), kH - 1 - int(shadowSpot.y));
  EXPECT_NEAR(noShadow.r, lit.r, 6);
  box->shadowCasting = true;
  // TearDown saves the last frame drawn, so this one puts the shadow back into the picture.
  Draw();
}

TEST_F(RenderTest, PostProcessProfileGradesTheFrame) {
  MakeCamera({0, 0, -4}, {0, 0, 0});
  MakeLight();
  auto mat = Material::Create(Color::Red());
  mat->SetUnlit(true);
  MakeBox({0, 0, 0}, mat);
  auto* vol = GameObject::Create("Volume")->AddComponent<PostProcessVolume>();
  auto grey = std::make_shared<PostProcessProfile>();
  // Full desaturation makes the three channels equal, whatever grey the red turns into.
  grey->saturation = -1;
  vol->SetProfile(grey);
  Draw();
  const Rgb c = Pixel(kW / 2, kH / 2);
  EXPECT_NEAR(c.r, c.g, 3);
  EXPECT_NEAR(c.g, c.b, 3);
  auto dark = std::make_shared<PostProcessProfile>();
  // One step down in exposure halves the light: the unlit red's 255 becomes about 128 at the
  // centre.
  dark->exposure = -1;
  dark->vignetteIntensity = 1;
  vol->SetProfile(dark);  // swapped like an environment change
  Draw();
  EXPECT_NEAR(Pixel(kW / 2, kH / 2).r, 128, 6);
  const Rgb corner = Pixel(0, 0);
  // Exposure alone would leave the sky's blue at 204 / 2 = 102, so a corner below 92 needs the
  // vignette as well.
  EXPECT_LT(corner.b, int(kSky.b * 255 / 2) - 10);
  // Without a profile the frame must return to the ungraded 255, so no grading is left over from
  // the profiles before.
  vol->SetProfile(nullptr);
  Draw();
  EXPECT_NEAR(Pixel(kW / 2, kH / 2).r, 255, 2);
}

TEST_F(RenderTest, LineRendererDrawsItsStroke) {
  MakeCamera({0, 0, -6}, {0, 0, 0});
  auto* line = GameObject::Create("Stroke")->AddComponent<LineRenderer>();
  line->SetPositions({{-3, 0, 0}, {0, 0.01f, 0}, {3, 0, 0}});
  // The stroke reaches 0.2 units to either side of its path, which leaves the probe 40 rows above
  // the centre on bare sky.
  line->startWidth = line->endWidth = 0.4f;
  line->SetColors(Color::Hex(0xffee00), Color::Hex(0xffee00));
  Draw();
  ExpectColor(Pixel(kW / 2, kH / 2), Color::Hex(0xffee00), 3, "on the line");
  ExpectColor(Pixel(kW / 2, kH / 2 - 40), kSky, 2, "above the line");
  line->SetPositionCount(0);
  Draw();
  ExpectColor(Pixel(kW / 2, kH / 2), kSky, 2, "cleared line");
}

TEST_F(RenderTest, ParticlesShowAsInstancedBillboards) {
  MakeCamera({0, 0, -6}, {0, 0, 0});
  auto* ps = GameObject::Create("Burst")->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  // Without speed, and with a point as the shape, the particles stay stacked at the origin, which
  // the centre pixel looks at. A lifetime of 5 seconds far outlasts the single frame.
  ps->startSpeed = 0;
  ps->startSize = 1.5f;
  ps->startLifetime = 5;
  ps->shape = ParticleShape::Point;
  ps->startColor = Color::White();
  ps->Emit(30);
  Draw();
  const Rgb c = Pixel(kW / 2, kH / 2);
  EXPECT_GT(c.r, 240);
  EXPECT_GT(c.g, 240);
  // Thirty particles in at most two draw calls is possible only when they are drawn together.
  EXPECT_LE(Renderer::stats().drawCalls, 2);
}

TEST_F(RenderTest, CaptureRowsRunTopToBottom) {
  MakeCamera({0, 0, -4}, {0, 0, 0}, Color::Black());
  UiDrawList list;
  UiQuad q;
  q.corners[0] = {0, 0}, q.corners[1] = {float(kW), 0}, q.corners[2] = {float(kW), 10},
  q.corners[3] = {0, 10};
  q.color = Color::White();
  list.quads.push_back(q);
  UiDrawQueue::Submit(list);
  Draw();
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  // The size checks are fatal because the indexing below would run outside an empty or smaller
  // buffer.
  ASSERT_TRUE(ScreenCapture::CaptureRGB(w, h, rgb));
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  EXPECT_EQ(rgb[0], 255);                      // first row: the white band at the top
  EXPECT_EQ(rgb[size_t((h - 1) * w) * 3], 0);  // last row: black
}

// A small battle line-up in the game's style, to look at (render_ShowcaseScene.png).
TEST_F(RenderTest, ShowcaseScene) {
  MakeCamera({0, 9, -13}, {0, 0, 1}, Color::Hex(0x8ccff0));
  MakeLight({45, 60, 0});  // from the front left, so shadows fall to the side where they show
  auto ground = GameObject::Create("Ground");
  ground->AddComponent<MeshRenderer>(MeshBuilder().Plane(40, 40).Build("ground"),
                                     Material::Create(Color::Hex(0x8fd16a)));
  // Soldiers share these meshes and materials, which is what holds the draw call count down at the
  // end.
  auto body = MeshBuilder().SetFlat(true).Capsule(0.28f, 1.f, 8, 2).Build("body");
  auto head = MeshBuilder().SetFlat(true).Sphere(0.22f, 8, 6).Build("head");
  auto sword = MeshBuilder().Box({0.06f, 0.7f, 0.12f}).Build("sword");
  auto blue = Material::Create(Color::Hex(0x3d7bff)), red = Material::Create(Color::Hex(0xff4d4d));
  auto skin = Material::Create(Color::Hex(0xffd2a6)), steel = Material::Create(Color::Hex(0xd9dde3));
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 12; ++i) {
      auto* root = GameObject::Create("Soldier");
      // Two rows of six for each side. For side 1 and i = 7, x = 1.1 - 2.75 = -1.65 and z = 3 +
      // 1.2 = 4.2.
      root->transform().SetPosition(
          {float(i % 6) * 1.1f - 2.75f, 0, (side ? 3.f : -2.f) + float(i / 6) * 1.2f});
      root->transform().SetRotation(Quat::Euler(0, side ? 180.f : 0.f, 0));
      // Parts are placed relative to the soldier's root, so the half turn of side 1 carries the
      // sword to the other side as well.
      auto part = [&](const char* n, std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat, Vec3 p) {
        auto* go = GameObject::Create(n, &root->transform());
        go->transform().SetLocalPosition(p);
        go->AddComponent<MeshRenderer>(m, mat);
      };
      part("Body", body, side ? red : blue, {0, 0.5f, 0});
      part("Head", head, skin, {0, 1.2f, 0});
      part("Sword", sword, steel, {0.35f, 0.6f, 0.2f});
    }
  Draw();
  // The 24 soldiers and the ground make 73 renderers, but just five pairs of mesh and material and
  // four meshes for the shadows, nine draws in all.
  EXPECT_LE(Renderer::stats().drawCalls, 12);
}

}  // namespace
}  // namespace zen
