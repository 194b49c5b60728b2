#include "ui/deploy_troop_picture.h"

#include "battle/troop_sprite_renderer.h"
#include "platform/scene/time.h"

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
  // One new picture per frame, never in the first frame of the run.
  int64_t frame = zen::Time::frameCount();
  if (frame < 2 || lastMadeFrame_ == frame) return;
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
