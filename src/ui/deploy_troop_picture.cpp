#include "ui/deploy_troop_picture.h"

#include "battle/troop_sprite_renderer.h"

void DeployTroopPicture::Start() {
  if (!picture || templateName.empty()) return;
  zen::Sprite s = RenderTroopSprite(templateName);
  if (!s.texture) return;
  picture->sprite = s;
  picture->color = zen::Color::White();
  picture->shape = zen::ImageShape::Rect;
  picture->rectTransform()->SetSizeDelta({88, 88});
  if (placeholder) placeholder->SetActive(false);
}
