// Translation of SDL events into InputFeed calls, for the application's event pump.
// Positions are scaled from window coordinates to drawable pixels and flipped to y up.
#pragma once

#include <SDL.h>

namespace zen::internal {

/// Feeds one SDL event to input (mouse, finger, key, wheel, quit); others are ignored.
void HandleSdlEvent(const SDL_Event& e);
/// Asks SDL to deliver the phone's back key as a key event rather than closing the app.
void ConfigureSdlInputHints();

}  // namespace zen::internal
