// The game window and its GL context: a resizable portrait window on the desktop, or a hidden
// offscreen one (SDL's offscreen driver over EGL) for headless runs. The renderer draws the same in both.
#pragma once

#include <string>

namespace zen {

/// How the window is created.
struct WindowConfig {
  std::string title = "Zentrilo";
  int width = 540;  // window size in screen points (portrait by default)
  int height = 960;
  bool fullscreen = false;  // desktop fullscreen at the display's size
  bool resizable = true;
  bool vsync = true;
  bool highDpi = true;
  /// Hidden window on SDL's offscreen video driver; no display server needed.
  bool headless = false;
  /// Multisample count of the scene pass (1 = off).
  int msaaSamples = 4;
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Creates the window and its GL context and makes this the current window. False (with a log
  /// line) when no context can be had; the object then stays closed.
  bool Open(const WindowConfig& config);
  /// Destroys the context and the window.
  void Close();
  bool isOpen() const { return window_ != nullptr; }

  /// The open window the renderer draws into, or nullptr.
  static Window* current() { return current_; }

  /// Size of the drawable in pixels (the window size times the display scale).
  int drawableWidth() const { return drawableW_; }
  int drawableHeight() const { return drawableH_; }
  /// Window size in screen points.
  int width() const { return width_; }
  int height() const { return height_; }
  bool headless() const { return config_.headless; }
  const WindowConfig& config() const { return config_; }

  /// Presents the finished frame (the renderer calls it at the end of its pass).
  void Swap();
  /// Re-reads the window and drawable sizes (after a resize or a change of display).
  void HandleResize();
  /// Resizes the window (headless: the render target) to w x h points.
  void SetSize(int w, int h);
  void SetFullscreen(bool fullscreen);
  void SetTitle(const std::string& title);

  /// Native handles for the platform layer (SDL_Window*, SDL_GLContext); not for game code.
  void* nativeWindow() const { return window_; }
  void* nativeContext() const { return context_; }

 private:
  WindowConfig config_;
  void* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  int drawableW_ = 0, drawableH_ = 0;
  bool ownsVideo_ = false;
  static inline Window* current_ = nullptr;
};

}  // namespace zen
