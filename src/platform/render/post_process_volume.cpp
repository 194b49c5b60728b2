/*
 * Keeps each enabled volume registered with its world's renderer and finds the one that applies by
 * scanning that registry for the highest priority.
 */
#include "platform/render/post_process_volume.h"

#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"

namespace zen {

PostProcessVolume* PostProcessVolume::active() {
  Renderer* r = Renderer::ForCurrentWorld();
  if (!r) return nullptr;
  PostProcessVolume* best = nullptr;
  // The comparison is strict, so among equal priorities the volume earlier in the registry stays.
  for (PostProcessVolume* v : r->volumes.items)
    if (!best || v->priority > best->priority) best = v;
  return best;
}

void PostProcessVolume::OnEnable() { gameObject().world().GetOrAddSubsystem<Renderer>().volumes.Add(this); }
void PostProcessVolume::OnDisable() {
  if (auto* r = gameObject().world().GetSubsystem<Renderer>()) r->volumes.Remove(this);
}

}  // namespace zen
