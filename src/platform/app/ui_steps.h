// Automation steps that need the screen: "press" (a button by object name), "drag" (the pointer
// from one point to another over a given time) and "screenshot".
#pragma once

namespace zen {

/// Registers "press", "drag" and "screenshot" and the "buttons" part of the state.
void RegisterUiSteps();

}  // namespace zen
