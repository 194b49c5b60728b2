// The canvas drawn by the real renderer offscreen: a button with a label, saved as a picture.
#include <gtest/gtest.h>

#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/image.h"
#include "platform/canvas/rect_transform.h"
#include "platform/canvas/text.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/screen_capture.h"
#include "platform/render/ui_draw_list.h"
#include "platform/render/window.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace zen {
namespace {

// A small scene with a title, a rounded button and a circle is drawn into a headless window, saved
// as a PNG and sampled at a few pixels. The window is half the reference size, so sample points
// are given as fractions of the 720 x 1280 layout, with y flipped because pixels count from the
// top. Colours are checked against loose limits. The scene must be built and its frames run before
// the capture, and the test is skipped where no window can be opened.
TEST(CanvasRender, ButtonWithLabelDrawsOverTheScene) {
  Window window;
  WindowConfig cfg;
  cfg.headless = true;
  cfg.width = 360;
  cfg.height = 640;
  if (!window.Open(cfg)) GTEST_SKIP() << "no GL context can be created here";
  // Time and the draw queue are reached through static calls and not through the World, so they
  // are reset before the new World is made.
  Time::Reset();
  UiDrawQueue::Clear();
  World w;
  w.GetOrAddSubsystem<Renderer>();
  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->AddComponent<Camera>()->SetBackgroundColor(Color::Hex(0x202830));

  Canvas* canvas = Canvas::Create("Canvas");
  RectTransform* title = RectTransform::Create("Title", &canvas->transform());
  // Anchored along the whole top edge: the size delta of -40 leaves 720 - 40 = 680 units of width,
  // and the title hangs from y 1280 - 80 = 1200 down to 1000.
  title->SetAnchors({0, 1}, {1, 1});
  title->SetPivot({0.5f, 1});
  title->SetSizeDelta({-40, 200});
  title->SetAnchoredPosition({0, -80});
  Text* titleText = title->gameObject().AddComponent<Text>();
  titleText->SetText("Level <color=#ffcc00>12</color>\n<size=40>draw your <b>army</b></size>");
  titleText->fontSize = 72;
  titleText->alignment = TextAnchor::MiddleCenter;
  titleText->effect = TextEffect::Shadow;
  titleText->effectDistance = {3, -3};

  RectTransform* buttonRt = RectTransform::Create("PlayButton", &canvas->transform());
  buttonRt->SetSizeDelta({420, 140});
  // The button ends up centred at (360, 440), covering x 150..570 and y 370..510; the sample
  // points below depend on these numbers.
  buttonRt->SetAnchoredPosition({0, -200});
  Image* bg = buttonRt->gameObject().AddComponent<Image>();
  bg->color = Color::Hex(0x2e9d4f);
  bg->shape = ImageShape::RoundedRect;
  bg->radius = 40;
  buttonRt->gameObject().AddComponent<Button>();
  RectTransform* labelRt = RectTransform::Create("Label", &buttonRt->transform());
  // With stretched anchors and no size delta the label always fills the button, so the centred
  // text follows the button's size.
  labelRt->SetAnchors({0, 0}, {1, 1});
  labelRt->SetSizeDelta({0, 0});
  Text* label = labelRt->gameObject().AddComponent<Text>();
  label->SetText("PLAY");
  label->fontSize = 64;
  label->fontStyle = FontStyle::Bold;
  label->alignment = TextAnchor::MiddleCenter;
  label->effect = TextEffect::Outline;
  label->effectColor = Color(0, 0, 0, 0.6f);

  Image* dot = RectTransform::Create("Dot", &canvas->transform())->gameObject().AddComponent<Image>();
  dot->rectTransform()->SetAnchoredPosition({0, 150});
  dot->rectTransform()->SetSizeDelta({120, 120});
  dot->shape = ImageShape::Circle;
  dot->color = Color::Hex(0xe04040);

  w.Frame(1 / 60.f);
  w.Frame(1 / 60.f);
  ASSERT_TRUE(ScreenCapture::SavePng("canvas_render.png"));

  // Window pixels from the top-left: the button's body is green, its corner background.
  int W = Screen::width(), H = Screen::height();
  auto px = [&](float fx, float fy) {
    // The bytes start at zero. A failed read is reported but does not end the test, so the colour
    // checks below still run.
    uint8_t rgb[3] = {};
    // placeholder
    EXPECT_TRUE(ScreenCapture::ReadPixel(int(fx * W), int(fy * H), rgb));
    return std::array<int, 3>{rgb[0], rgb[1], rgb[2]};
  };
  // Button centre (screen y 640 - 200 = 440 of 1280 from the bottom) is covered by the label; its
  // left end is plain green.
  auto body = px(0.5f - 0.25f, 1 - 440.f / 1280);
  // The fill is 0x2e9d4f, that is red 46 and green 157, so both limits leave room for small
  // differences in drawing.
  EXPECT_GT(body[1], 120);
  EXPECT_LT(body[0], 90);
  // The point is (151, 509), one unit inside the corner at (150, 510). The radius of 40 cuts it
  // away, so the background's green of 40 should show; a square corner would give 157.
  auto corner = px(0.5f - 209.f / 720, 1 - 509.f / 1280);  // just inside the rectangle's corner
  EXPECT_LT(corner[1], 70);
  // The circle's centre is at y 640 + 150 = 790, and its red is 224.
  auto circle = px(0.5f, 1 - 790.f / 1280);
  EXPECT_GT(circle[0], 180);
}

}  // namespace
}  // namespace zen
