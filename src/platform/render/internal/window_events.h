// Window events for the application's event pump; SDL types are fine here (internal header).
#pragma once

#include <SDL.h>

namespace zen::internal {

/// Reacts to SDL_WINDOWEVENT (size changes, display changes) for the current window.
void HandleSdlWindowEvent(const SDL_Event& event);

}  // namespace zen::internal
