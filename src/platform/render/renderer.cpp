// The Renderer subsystem and the order of its frame: the shadow map, each camera's pass, the
// post-processing, the UI and presenting the picture.
#include "platform/render/renderer.h"

#include <algorithm>

#include "platform/render/camera.h"
#include "platform/render/internal/gl_device.h"
#include "platform/render/internal/renderer_impl.h"
#include "platform/render/light.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/trail_renderer.h"
#include "platform/render/ui_draw_list.h"
#include "platform/render/window.h"
#include "platform/scene/time.h"

namespace zen {
namespace {

RenderStats g_stats;

}  // namespace

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

// Holds the counts of the last frame that was drawn; a skipped Render() leaves them as they were.
const RenderStats& Renderer::stats() { return g_stats; }

Renderer* Renderer::ForCurrentWorld() {
  World* w = World::Current();
  return w ? &w->GetOrAddSubsystem<Renderer>() : nullptr;
}

void Renderer::Render() {
  Impl& I = *impl_;
  const float now = Time::time();
  // Trails tick before the early returns, so they advance even in frames that are not drawn.
  for (TrailRenderer* t : trails.items) t->Tick(now);

  Window* win = Window::current();
  internal::GlDevice* d = internal::GlDevice::Get();
  bool wanted = drawEveryFrame || frameRequested_;
  // The request is used up here even if the frame is then skipped for lack of a window or device.
  frameRequested_ = false;
  if (!win || !d || !wanted) {
    // The UI queue is emptied on every way out of Render(), so lists of a skipped frame are not
    // drawn in a later one.
    UiDrawQueue::Clear();
    return;
  }
  I.stats = {};
  if (!d->EnsureTargets(std::max(1, win->drawableWidth()), std::max(1, win->drawableHeight()))) {
    targetsFailed_ = true;
    UiDrawQueue::Clear();
    return;
  }

  // Sorts a copy, because registrySlot values index the registry and would no longer match if it
  // were reordered. The stable sort keeps cameras of equal depth in registry order.
  I.cams.assign(cameras.items.begin(), cameras.items.end());
  std::stable_sort(I.cams.begin(), I.cams.end(),
                   [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
  // One light is used per frame, the front of the registry. Remove() moves the last item into the
  // gap, so disabling the first of three lights puts the third in front.
  Light* light = lights.items.empty() ? nullptr : lights.items.front();
  Camera* mainCam = Camera::main();

  I.ShadowPass(*d, *this, light, mainCam ? mainCam : (I.cams.empty() ? nullptr : I.cams.front()));
  // With no camera nothing else clears the scene target, and PostPass would copy the old picture
  // into the new frame.
  if (I.cams.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, d->sceneFbo);
    glViewport(0, 0, d->width, d->height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* c : I.cams) I.CameraPass(*d, *this, *c, light);
  I.stats.cameras = int(I.cams.size());

  PostProcessVolume* vol = nullptr;
  for (PostProcessVolume* v : volumes.items)
    if (!vol || v->priority > vol->priority) vol = v;
  I.PostPass(*d, vol);
  I.UiPass(*d);
  UiDrawQueue::Clear();
  d->hasFrame = true;
  glBindVertexArray(0);

  if (autoPresent && !win->headless()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d->final.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, d->width, d->height, 0, 0, win->drawableWidth(), win->drawableHeight(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    win->Swap();
  }
  g_stats = I.stats;
}

}  // namespace zen
