/*
 * Opens an SDL window with a GL context and keeps the game's screen size in step with it. Open
 * starts SDL video if needed, creates window and context, publishes the sizes, then sets up the GL
 * device; Close undoes this in reverse. Resize events, SetSize and SetFullscreen all go through
 * HandleResize, which passes the drawable size on to Screen. One static pointer names the current
 * window, and the last one opened takes it.
 */
#include "platform/render/window.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include <cstring>

#include "platform/render/internal/gl_api.h"
#include "platform/render/internal/gl_device.h"
#include "platform/render/internal/window_events.h"
#include "platform/render/screen.h"
#include "platform/scene/log.h"

namespace zen {
namespace {
// The GL driver libraries are loaded and unloaded behind SDL's back. Keeping them loaded until the
// process ends lets leak checkers name them (their own allocations at exit are not ours).
void PinDriverLibraries() {
#ifndef __EMSCRIPTEN__
  // RTLD_NOLOAD makes dlopen find only libraries already loaded, and RTLD_NODELETE keeps those
  // mapped for good. Returning 0 from the callback continues the walk.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* n = info->dlpi_name;
        // The main program is usually listed with an empty name, which is skipped.
        if (n && *n &&
            (std::strstr(n, "_dri") || std::strstr(n, "mesa") || std::strstr(n, "gallium") ||
             std::strstr(n, "LLVM") || std::strstr(n, "glapi")))
          dlopen(n, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}
}  // namespace

Window::~Window() { Close(); }

bool Window::Open(const WindowConfig& config) {
  // Reopening starts from a closed state, so the old context and device are gone before new ones
  // are made.
  if (isOpen()) Close();
  config_ = config;
  // SDL reads this hint when video starts, so it has to be set before the init below.
  if (config.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Errorf("Window: cannot start SDL video: %s", SDL_GetError());
      return false;
    }
    // Remembered so that Close shuts video down only if this window started it.
    ownsVideo_ = true;
  }
  // Attributes persist between contexts and must be set before the window is created; the reset
  // discards leftovers from an earlier one.
  SDL_GL_ResetAttributes();
  // The browser offers OpenGL ES 3.0 (WebGL2); the desktop a 3.3 core context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      internal::kGlEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, internal::kGlEs ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene draws into its own targets
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (config.headless) {
    flags |= SDL_WINDOW_HIDDEN;
  } else {
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  SDL_Window* w = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   config.width, config.height, flags);
  if (!w) {
    Log::Errorf("Window: cannot create the window: %s", SDL_GetError());
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
    return false;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    Log::Errorf("Window: cannot create a %s context: %s", internal::kGlEs ? "WebGL2" : "GL 3.3 core",
                SDL_GetError());
    SDL_DestroyWindow(w);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
    return false;
  }
  // From here on isOpen() is true, so a later failure can be undone by Close; the earlier ones
  // clean up by hand.
  window_ = w;
  context_ = ctx;
  SDL_GL_MakeCurrent(w, ctx);
  // Done after the context exists, since the driver libraries have been loaded by then.
  PinDriverLibraries();
  // Headless frames are never shown: do not wait for a display that is not there.
  SDL_GL_SetSwapInterval(config.vsync && !config.headless ? 1 : 0);
  current_ = this;
  HandleResize();
  if (!internal::GlDevice::Create(config.headless, config.msaaSamples)) {
    Log::Error("Window: the GL device could not be set up");
    Close();
    return false;
  }
  Log::Infof("Window: %dx%d (drawable %dx%d), %s", width_, height_, drawableW_, drawableH_,
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return true;
}

void Window::Close() {
  if (!window_) return;
  // Deleting GL objects acts on the current context, so this one is made current before the device
  // is destroyed. The device goes first, then the context, then the window.
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
  internal::GlDevice::Destroy();
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  window_ = nullptr;
  context_ = nullptr;
  // Another window may have become current since, and its pointer must survive.
  if (current_ == this) current_ = nullptr;
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ownsVideo_ = false;
}

void Window::Swap() {
  if (window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void Window::HandleResize() {
  if (!window_) return;
  auto* w = static_cast<SDL_Window*>(window_);
  // Window size is in points, drawable size in pixels: at a display scale of 2, a 540 x 960 window
  // has a 1080 x 1920 drawable.
  SDL_GetWindowSize(w, &width_, &height_);
  SDL_GL_GetDrawableSize(w, &drawableW_, &drawableH_);
  // Without a usable drawable size, one point is taken as one pixel.
  if (drawableW_ <= 0 || drawableH_ <= 0) {
    drawableW_ = width_;
    drawableH_ = height_;
  }
  // The offscreen driver keeps the size it was created with; trust the requested size there.
  if (config_.headless && (drawableW_ != width_ || drawableH_ != height_)) {
    drawableW_ = width_;
    drawableH_ = height_;
  }
  Screen::SetSize(drawableW_, drawableH_);
  // When the display or its DPI cannot be read, Screen keeps its previous value.
  float ddpi = 0;
  int display = SDL_GetWindowDisplayIndex(w);
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    Screen::SetDpi(ddpi);
}

void Window::SetSize(int w, int h) {
  if (!window_ || w <= 0 || h <= 0) return;
  SDL_SetWindowSize(static_cast<SDL_Window*>(window_), w, h);
  HandleResize();
}

void Window::SetFullscreen(bool fullscreen) {
  // A headless window ignores the request and its config stays unchanged.
  if (!window_ || config_.headless) return;
  SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  config_.fullscreen = fullscreen;
  HandleResize();
}

void Window::SetTitle(const std::string& title) {
  // Kept even while closed, but the next Open replaces the whole config, title included.
  config_.title = title;
  if (window_) SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str());
}

namespace internal {
void HandleSdlWindowEvent(const SDL_Event& event) {
  Window* w = Window::current();
  if (!w || event.type != SDL_WINDOWEVENT) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
    case SDL_WINDOWEVENT_SHOWN:
      // The sizes are re-read from SDL rather than taken from the event, so handling both RESIZED
      // and SIZE_CHANGED for one resize does no harm.
      w->HandleResize();
      break;
    default:
      break;
  }
}
}  // namespace internal

}  // namespace zen
