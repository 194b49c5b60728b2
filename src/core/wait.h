// Shared delays for the game's timed routines (the engine's own waits are zen::WaitForSeconds etc.).
#pragma once

#include "core/delay.h"

/// Shared delays: `co_await Wait::pointTwo;`. Never changed after start-up.
struct Wait {
  static constexpr Delay pointTwo{0.2f};
  static constexpr Delay pointOne{0.1f};
  static constexpr Delay point5{0.5f};
  static constexpr Delay one{1.f};
  static constexpr Delay two{2.f};
  static constexpr Delay three{3.f};
};
