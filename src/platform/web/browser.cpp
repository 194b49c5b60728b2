#include "platform/web/browser.h"

#include <emscripten.h>

#include <cstdint>

#include "platform/input/input_feed.h"
#include "platform/prefs/prefs.h"

// The page side lives in pre.js (Module.zen): a history entry that catches the back gesture, the
// IndexedDB sync, the loading screen.
EM_JS(int, zen_take_back_presses, (), { return Module.zen ? Module.zen.takeBackPresses() : 0; });
EM_JS(void, zen_save_store, (), {
  if (Module.zen) Module.zen.saveStore();
});
EM_JS(void, zen_first_frame, (), {
  if (Module.zen) Module.zen.firstFrame();
});
EM_JS(void, zen_leave, (), {
  if (Module.zen) Module.zen.leave();
});

namespace zen::web {
namespace {
uint64_t g_savedWrites = 0;
}

void BeforeFrame() {
  for (int n = zen_take_back_presses(); n > 0; --n) InputFeed::Back();
}

void AfterFrame() {
  // A write lands in the in-memory file system; its copy to IndexedDB starts in the same frame.
  if (const uint64_t w = Prefs::writeCount(); w != g_savedWrites) {
    g_savedWrites = w;
    zen_save_store();
  }
}

void FirstFrameShown() { zen_first_frame(); }

void Leave() {
  zen_save_store();
  zen_leave();
}

}  // namespace zen::web
