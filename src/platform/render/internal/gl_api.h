// The GL entry points of the renderer: epoxy's loader on the desktop, OpenGL ES 3.0 (WebGL2) linked
// directly in the browser. Shaders carry the version line the context wants (see GlDevice).
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace zen::internal {

/// True where only OpenGL ES contexts exist (the browser).
#ifdef __EMSCRIPTEN__
inline constexpr bool kGlEs = true;
#else
inline constexpr bool kGlEs = false;
#endif

/// Whether the current context is OpenGL ES (the desktop may get either).
inline bool IsGlEs() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return !epoxy_is_desktop_gl();
#endif
}

}  // namespace zen::internal
