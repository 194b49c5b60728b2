// The desktop platform around the world: window and GL context, SDL event pump, renderer and the
// subsystems every scene relies on. Headless runs get an offscreen window when one can be made,
// so screenshots work without a display.
#pragma once

#include <memory>

#include "platform/app/options.h"

namespace zen {

class World;

class PlatformLoop {
 public:
  PlatformLoop();
  ~PlatformLoop();
  /// Opens the window (or the offscreen one) and adds the engine subsystems to `world`.
  /// Windowed runs answer false when no window can be opened.
  bool Open(const Options& options, World& world);
  /// Delivers pending SDL events to input and the window; false once the player closed the window.
  bool PumpEvents();
  bool hasWindow() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zen
