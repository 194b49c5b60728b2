#include "ui/deploy_troop_picture.h"

#include "battle/troop_sprite_renderer.h"
#include "platform/render/renderer.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

void DeployTroopPicture::Start() {
  if (!picture || templateName.empty()) {
    SetEnabled(false);
    return;
  }
  if (TroopSpriteRenderer::IsCached(templateName)) {
    Show(RenderTroopSprite(templateName));
    SetEnabled(false);
  }
}

void DeployTroopPicture::Update() {
  // Never in the first frame of the run. A screen drawn every frame gets one new picture a frame,
  // so its first pictures come quickly. A run that draws only the frames asked for (headless)
  // makes them only for such a frame, all at once: a picture nobody sees costs as much to render
  // as a frame.
  int64_t frame = zen::Time::frameCount();
  if (frame < 2) return;
  zen::World* world = zen::World::Current();
  const zen::Renderer* renderer = world ? world->GetSubsystem<zen::Renderer>() : nullptr;
  if (renderer && !renderer->drawEveryFrame ? !renderer->willDrawFrame() : lastMadeFrame_ == frame) return;
  lastMadeFrame_ = frame;
  Show(RenderTroopSprite(templateName));
  SetEnabled(false);
}

void DeployTroopPicture::Show(const zen::Sprite& s) {
  if (!s.texture || !picture) return;
  picture->sprite = s;
  picture->color = zen::Color::White();
  picture->shape = zen::ImageShape::Rect;
  picture->rectTransform()->SetSizeDelta({88, 88});
  if (placeholder) placeholder->SetActive(false);
}
