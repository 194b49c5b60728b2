// The world subsystem that rolls input state at the very start of every frame.
#pragma once

#include "platform/scene/world.h"

namespace zen {

class InputSystem : public Subsystem {
 public:
  /// Runs before every other subsystem's FrameBegin.
  static constexpr int ORDER = -1000;
  /// A new input system starts from clean input state (no held buttons, no queued events).
  InputSystem();
  int order() const override { return ORDER; }
  /// Makes the events fed since the last frame this frame's state.
  void FrameBegin() override;
};

}  // namespace zen
