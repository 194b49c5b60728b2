#include "battle/soldier_look.h"

void SoldierLook::ApplySide(bool isPlayer) {
  isPlayerSide_ = isPlayer;
  const auto& body = isPlayer ? selfMaterial : opponentMaterial;
  const auto& other = isPlayer ? otherSelfMaterial : otherOpponentMaterial;
  // Shared materials keep every soldier of a side in one instanced batch per mesh.
  for (auto& r : bodyRenderers)
    if (r && body) r->SetSharedMaterial(body);
  for (auto& r : otherRenderers)
    if (r && other) r->SetSharedMaterial(other);
}
