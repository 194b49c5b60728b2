/*
 * Lists enabled lights with their world's Renderer and returns the front entry as the main light.
 */
#include "platform/render/light.h"

#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"

namespace zen {

Light* Light::main() {
  Renderer* r = Renderer::ForCurrentWorld();
  return r && !r->lights.items.empty() ? r->lights.items.front() : nullptr;
}

void Light::OnEnable() { gameObject().world().GetOrAddSubsystem<Renderer>().lights.Add(this); }
void Light::OnDisable() {
  // Looks up without creating: no renderer means no list.
  if (auto* r = gameObject().world().GetSubsystem<Renderer>()) r->lights.Remove(this);
}

}  // namespace zen
