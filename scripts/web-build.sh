#!/usr/bin/env bash
# Builds the browser build into BUILD_DIR (default build-web/): the C libraries for wasm (cached by
# scripts/web-deps.sh), then the game with Debian's emscripten. Prints what it measured:
#   web.deps.cpu_s, web.build.cpu_s (user+sys seconds of this run's steps), web.wasm_bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-web}

export NODE_PATH=/usr/share/nodejs  # emcc's JS tools need Debian's node modules (acorn)
jobs=$(nproc 2>/dev/null || echo 2)

cpu_of() {  # runs a command, then prints its children's user+sys seconds to fd 3
  local t0 t1
  t0=$(awk '{print $14+$15+$16+$17}' /proc/$$/stat)
  "$@"
  t1=$(awk '{print $14+$15+$16+$17}' /proc/$$/stat)
  echo $(((t1 - t0) / $(getconf CLK_TCK))) >&3
}

deps_log=$(mktemp)
trap 'rm -f "$deps_log" "$deps_log.cpu"' EXIT
exec 3>"$deps_log.cpu"
cpu_of scripts/web-deps.sh >"$deps_log"
prefix=$(tail -n 1 "$deps_log")
head -n -1 "$deps_log"

# emcmake's emulator line passes node a flag node 20 rejects; the prefix is the only place to look for
# libraries (else CMake finds the host's SDL).
mkdir -p "$out"
# -O2 rather than CMake's -O3: a smaller program (gzip 1.33 against 1.38 MB) for 12 % less compile time.
cpu_of emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node -DZEN_WEB_PREFIX="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" >"$out/configure.log" 2>&1 || { cat "$out/configure.log" >&2; exit 1; }
cpu_of cmake --build "$out" -j"$jobs" --target zentrilo
exec 3>&-
mapfile -t cpu <"$deps_log.cpu"
rm -f "$deps_log.cpu"
echo "web.deps.cpu_s: ${cpu[0]} s"
echo "web.build.cpu_s: $((cpu[1] + cpu[2])) s"
echo "web.wasm_bytes: $(stat -c %s "$out/zentrilo.wasm") bytes"
# What a phone fetches, compressed as a web server sends it (gzip -9; brotli would be smaller still).
download=0
for f in "$out"/index.html "$out"/files.json "$out"/*.js "$out"/*.wasm "$out"/*.data; do
  [ -f "$f" ] || continue
  download=$((download + $(gzip -9 -c "$f" | wc -c)))
done
echo "web.download_bytes: $download bytes"
