// The scene helpers that reach the UI canvas and materials.
#include "platform/canvas/canvas.h"
#include "platform/canvas/graphic_raycaster.h"
#include "platform/render/material.h"
#include "util/game_behaviour.h"

bool GameBehaviour::IsPointerOverUIObject(const zen::Canvas* canvas, zen::Vec2 screenPosition) {
  if (!canvas) return false;
  const auto* raycaster = canvas->GetComponent<zen::GraphicRaycaster>();
  if (!raycaster) return false;
  return raycaster->IsPointerOverUI(screenPosition);
}

void GameBehaviour::SetAlphaRendererMode(zen::Material* material) {
  if (!material) return;
  material->SetFloat("_Mode", 2);
  // Together with the next line this mixes by alpha: at 0.25 the result is a quarter material and
  // three quarters background.
  material->SetInt("_SrcBlend", int(zen::BlendFactor::SrcAlpha));
  material->SetInt("_DstBlend", int(zen::BlendFactor::OneMinusSrcAlpha));
  // Without depth writes, the faded surface doesn't hide things drawn after it that lie behind it.
  material->SetInt("_ZWrite", 0);
  material->DisableKeyword("_ALPHATEST_ON");
  material->EnableKeyword("_ALPHABLEND_ON");
  material->DisableKeyword("_ALPHAPREMULTIPLY_ON");
  // Transparent objects are drawn after opaque ones, so the background is already there to blend
  // with.
  material->SetRenderQueue(zen::kQueueTransparent);
}
