#!/usr/bin/env bash
# Installs what the game needs, builds it (Release) and starts it. Without a display it says so
# and plays the headless demo instead. Extra arguments go to the game (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZEN_BUILD_TESTS=OFF -DZEN_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target zentrilo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "run.sh: no display found; running the headless demo instead."
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
  exec ./build/app/zentrilo --headless --demo "$@"
fi
exec ./build/app/zentrilo "$@"
