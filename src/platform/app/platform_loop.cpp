/*
 * Sets up the window and engine subsystems around a world, then passes SDL events on to them. Open
 * has to come first: it adds the subsystems, opens the window and adds the Renderer only if that
 * worked. Without a window a headless run carries on, and PumpEvents has nothing to deliver.
 */
#include "platform/app/platform_loop.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/anim/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/canvas/canvas_system.h"
#include "platform/canvas/event_system.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/internal/sdl_input.h"
#include "platform/render/internal/window_events.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_system.h"

namespace zen {

struct PlatformLoop::Impl {
  Window window;
};

PlatformLoop::PlatformLoop() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
PlatformLoop::~PlatformLoop() { impl_->window.Close(); }

bool PlatformLoop::hasWindow() const { return impl_->window.isOpen(); }

// An SDL_AUDIODRIVER already set in the environment wins, as setenv is told not to overwrite.
bool PlatformLoop::Open(const Options& options, World& world) {
  world.GetOrAddSubsystem<InputSystem>();
  world.GetOrAddSubsystem<EventSystem>();
  world.GetOrAddSubsystem<CanvasSystem>();
  world.GetOrAddSubsystem<AudioSystem>();
  world.GetOrAddSubsystem<AnimationSystem>();
  world.GetOrAddSubsystem<TweenSystem>();
  // A headless run has nobody listening: do not grab the sound card.
  if (options.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
  internal::ConfigureSdlInputHints();
  WindowConfig cfg;
  cfg.width = options.width;
  cfg.height = options.height;
  cfg.fullscreen = options.fullscreen;
  cfg.headless = options.headless;
  if (!impl_->window.Open(cfg)) {
    // The subsystems added above stay in the world on this failure.
    if (!options.headless) return false;
    Log::Warning("no offscreen GL context: running headless without rendering");
    return true;
  }
  world.GetOrAddSubsystem<Renderer>().drawEveryFrame = !options.headless || options.draw;
  return true;
}

bool PlatformLoop::PumpEvents() {
  // Answering true keeps a windowless run going.
  if (!impl_->window.isOpen()) return true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_WINDOWEVENT) internal::HandleSdlWindowEvent(e);
    internal::HandleSdlEvent(e);
  }
  // Asked only once the queue is empty, so events behind a quit are still delivered.
  return !Input::quitRequested();
}

}  // namespace zen
