#!/usr/bin/env bash
# Installs what the game needs, builds it (Release) and starts it. Without a display it says so
# and plays the headless demo instead. Extra arguments go to the game (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZEN_BUILD_TESTS=OFF -DZEN_BUILD_BENCH=OFF >/dev/null
# The compiler's lines go to a log a player reads only when the build fails.
echo "run.sh: building the game (the first build takes a few minutes)..."
if ! cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target zentrilo >build/run-build.log 2>&1; then
  cat build/run-build.log >&2
  echo "run.sh: the build failed (the lines above are in build/run-build.log)." >&2
  exit 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "run.sh: no display found; running the headless demo instead."
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
  exec ./build/app/zentrilo --headless --demo "$@"
fi
exec ./build/app/zentrilo "$@"
