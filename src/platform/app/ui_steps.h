// Automation steps that need the screen: "press" (a button by object name) and "screenshot".
#pragma once

namespace zen {

/// Registers "press" and "screenshot" and the "buttons" part of the state.
void RegisterUiSteps();

}  // namespace zen
