// The UI forms of the timed actions and the UI and material scene helpers.
#include "core/game_fixture.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/render/material.h"
#include "util/actions.h"
#include "util/game_behaviour.h"

namespace {

// An empty behaviour, needed only because a coroutine has to be started on some component.
class Host : public zen::Behaviour {};

// Builds a small canvas of its own and does not start the game, so the helpers are tested on
// objects that the tests fully control.
class UiHelpersTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    canvas = zen::Canvas::Create("Canvas");
    canvas->gameObject().AddComponent<zen::GraphicRaycaster>();
    zen::RectTransform* rt = zen::RectTransform::Create("Image", &canvas->transform());
    rt->SetSizeDelta({200, 100});
    image = rt->gameObject().AddComponent<zen::Image>();
    // The three channels differ, so a fade that mixes them up or overwrites them shows in the
    // comparison.
    image->color = zen::Color(0.2f, 0.4f, 0.6f, 1);
    label = zen::RectTransform::Create("Label", &canvas->transform())->gameObject().AddComponent<zen::Text>();
    host = zen::GameObject::Create("Host")->AddComponent<Host>();
    Frame();
  }
  zen::Canvas* canvas = nullptr;
  zen::Image* image = nullptr;
  zen::Text* label = nullptr;
  Host* host = nullptr;
};

TEST_F(UiHelpersTest, ImageFadeKeepsTheColourAndEndsOnTheAlpha) {
  host->StartCoroutine(Actions::FadeTo(image, 0.25f, 0.2f));
  Run(0.3f);
  // The run is longer than the fade and the comparison covers the whole colour, so the last step
  // has to land on the target alpha.
  EXPECT_EQ(image->color, zen::Color(0.2f, 0.4f, 0.6f, 0.25f));
}

TEST_F(UiHelpersTest, FadeOfADestroyedImageEndsQuietly) {
  host->StartCoroutine(Actions::FadeTo(image, 0, 0.5f));
  Frame();
  // Destroyed between two frames with most of the 0.5 s left, so the routine's next step meets a
  // missing image. It must end by itself, leaving no routine in the world.
  zen::DestroyImmediate(&image->gameObject());
  Run(0.6f);
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(UiHelpersTest, CountWritesIntoTheLabelAndEndsOnTheNumber) {
  host->StartCoroutine(Actions::Count(label, 250, 0.5f));
  // Halfway through the 0.5 s the label must hold a number strictly between 0 and 250, which rules
  // out a count that jumps straight to its end.
  Run(0.25f);
  int mid = std::stoi(label->text());
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 250);
  Run(0.3f);
  EXPECT_EQ(label->text(), "250");
}

TEST_F(UiHelpersTest, ChangeColorEndsExactlyOnTheTarget) {
  host->StartCoroutine(Actions::ChangeColor(image, zen::Color(1, 0, 0, 1), 0.2f));
  Run(0.3f);
  EXPECT_EQ(image->color, zen::Color(1, 0, 0, 1));
}

TEST_F(UiHelpersTest, PointerOverUIObjectUsesTheCanvasRaycaster) {
  zen::Vec2 centre = image->rectTransform()->screenCenter();
  EXPECT_TRUE(GameBehaviour::IsPointerOverUIObject(canvas, centre));
  // The image is 200 wide and ends 100 from its centre, so a point 150 to the right misses it by
  // 50. A null canvas has to give false.
  EXPECT_FALSE(GameBehaviour::IsPointerOverUIObject(canvas, centre + zen::Vec2(150, 0)));
  EXPECT_FALSE(GameBehaviour::IsPointerOverUIObject(nullptr, centre));
}

TEST_F(UiHelpersTest, AlphaRendererModeSwitchesToFading) {
  auto m = zen::Material::Create();
  GameBehaviour::SetAlphaRendererMode(m.get());
  EXPECT_EQ(m->GetFloat("_Mode"), 2.f);
  // These factors weigh the new colour by its alpha and the background by the rest: alpha 0.25
  // gives a quarter of one and three quarters of the other.
  EXPECT_EQ(m->srcBlend(), zen::BlendFactor::SrcAlpha);
  EXPECT_EQ(m->dstBlend(), zen::BlendFactor::OneMinusSrcAlpha);
  // A see-through surface that wrote depth would hide whatever is drawn behind it afterwards.
  EXPECT_FALSE(m->zWrite());
  EXPECT_TRUE(m->IsKeywordEnabled("_ALPHABLEND_ON"));
  EXPECT_FALSE(m->IsKeywordEnabled("_ALPHATEST_ON"));
  EXPECT_EQ(m->renderQueue(), 3000);
  EXPECT_TRUE(m->isTransparent());
}

}  // namespace
