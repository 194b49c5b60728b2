#!/usr/bin/env bash
# Builds the browser build of the game into build-web/ (index.html, zentrilo.js, .wasm, .data) and serves
# it on 127.0.0.1. `./web.sh --build-only` stops after the build; PORT=N picks the port (default 8080).
# Open the printed address in a browser with WebGL2; on a phone, forward the port (for example
# `adb reverse tcp:8080 tcp:8080`) or put the folder on any static web server.
set -euo pipefail
cd "$(dirname "$0")"

build_only=0
for arg in "$@"; do
  case "$arg" in
    --build-only) build_only=1 ;;
    -h | --help)
      sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "web.sh: unknown option $arg (see ./web.sh --help)" >&2
      exit 2
      ;;
  esac
done

./scripts/install-deps.sh --web
echo "web.sh: building the browser build (the first build also builds SDL2, Bullet and SQLite for wasm)..."
mkdir -p build-web
if ! scripts/web-build.sh build-web >build-web/web-build.log 2>&1; then
  cat build-web/web-build.log >&2
  echo "web.sh: the build failed (the lines above are in build-web/web-build.log)." >&2
  exit 1
fi
grep -E '^web\.' build-web/web-build.log || true
[ "$build_only" = 1 ] && exit 0

port=${PORT:-8080}
echo "web.sh: serving build-web/ at http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
