// Shared setup of the fuzz targets: the shipped assets (the roster and deployment settings that
// loaders look up), a quiet log that does not grow across runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/scene/log.h"
#include "platform/scene/resources.h"

namespace fuzz {

inline void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  zen::Resources::SetAssetsRoot(ZEN_FUZZ_ASSETS_DIR);
  zen::Log::SetEcho(false);
}

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Every run starts from an empty log, so that millions of runs keep memory flat.
inline void EndRun() { zen::Log::Clear(); }

}  // namespace fuzz
