// The browser around the game: the page's lasting storage, its back navigation and its loading screen.
// Only the platform layer calls these, and only in the browser build.
#pragma once

namespace zen::web {

/// Folder of the settings store: IndexedDB-backed, filled from the browser's storage before main runs.
inline constexpr const char* kDataDir = "/zentrilo-data";

/// Once per frame before the world's frame: hands the browser's back navigation to input as the back key.
void BeforeFrame();
/// Once per frame after it: copies the settings store to IndexedDB when the frame changed it.
void AfterFrame();
/// After the first frame was drawn: the page drops its loading screen and notes the time.
void FirstFrameShown();
/// The game quit: the store is saved and the page goes back to where the player came from.
void Leave();

}  // namespace zen::web
