#!/bin/sh
# The navigation module's tests, built for wasm with the browser backend (Recast/Detour's own wasm
# build from npm) and run in node: the same cases the desktop runs against the Detour it links.
#   tests/web/nav_node_test.sh [work-dir]   (default build-web/nav-node)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$root/build-web/nav-node}
mkdir -p "$work/obj" "$work/include"
export NODE_PATH=/usr/share/nodejs
command -v em++ >/dev/null || { echo "nav_node_test: em++ not found (apt-get install emscripten)" >&2; exit 1; }

# Header-only libraries from Debian, through a folder of their own (never -I/usr/include).
[ -e "$work/include/nlohmann" ] || ln -s /usr/include/nlohmann "$work/include/nlohmann"
[ -e "$work/include/gtest" ] || ln -s /usr/src/googletest/googletest/include/gtest "$work/include/gtest"

# The Recast package, as the web build vendors it.
npm=$work/npm
if [ ! -f "$npm/node_modules/@recast-navigation/wasm/dist/recast-navigation.wasm.wasm" ] ||
   ! cmp -s "$root/src/platform/nav/web/package-lock.json" "$npm/package-lock.json"; then
  mkdir -p "$npm"
  cp "$root/src/platform/nav/web/package.json" "$root/src/platform/nav/web/package-lock.json" "$npm/"
  (cd "$npm" && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
fi
cp "$npm/node_modules/@recast-navigation/wasm/dist/recast-navigation.wasm.js" \
   "$npm/node_modules/@recast-navigation/wasm/dist/recast-navigation.wasm.wasm" "$work/"

# <coroutine> of the browser build (libc++ 13 has only the experimental one).
compat=${ZEN_WEB_COMPAT:-$root/src/platform/web/compat}
[ -f "$compat/coroutine" ] || { echo "nav_node_test: no <coroutine> shim in $compat" >&2; exit 1; }
gt=/usr/src/googletest/googletest
flags="-std=c++20 -O2 -fexceptions -mtail-call -Wno-deprecated-experimental-coroutine -isystem $compat -I$root/src -I$root/tests -I$work/include -I$gt -DZEN_TEST_ASSETS_DIR=\"$root/assets\""
sources="
$root/src/platform/scene/math.cpp $root/src/platform/scene/log.cpp $root/src/platform/scene/random.cpp
$root/src/platform/scene/object.cpp $root/src/platform/scene/messages.cpp $root/src/platform/scene/component.cpp
$root/src/platform/scene/transform.cpp $root/src/platform/scene/game_object.cpp $root/src/platform/scene/world.cpp
$root/src/platform/scene/world_routines.cpp $root/src/platform/scene/world_frame.cpp
$root/src/platform/scene/resources.cpp $root/src/platform/scene/data_reader.cpp
$root/src/platform/nav/nav_mesh_data.cpp $root/src/platform/nav/nav_mesh.cpp $root/src/platform/nav/nav_system.cpp
$root/src/platform/nav/nav_mesh_agent.cpp $root/src/platform/nav/nav_mesh_source.cpp
$root/src/platform/nav/nav_mesh_surface.cpp $root/src/platform/nav/web/nav_backend_web.cpp
$root/tests/platform/nav/nav_mesh_data_test.cpp $root/tests/platform/nav/nav_mesh_agent_test.cpp
$root/tests/platform/nav/nav_mesh_surface_test.cpp $root/tests/test_main.cpp $gt/src/gtest-all.cc"
# Each object rebuilt when its source is newer; compiled in parallel.
for s in $sources; do echo "$s"; done | xargs -P "${JOBS:-6}" -I{} sh -c '
  s={}; o="$0/obj/$(echo "$s" | tr / _).o"
  if [ ! -f "$o" ] || [ "$s" -nt "$o" ] || [ -n "$(find "$1/src/platform/nav" "$1/src/platform/scene" "$1/tests/platform/nav" -name "*.h" -newer "$o" | head -1)" ]; then
    em++ $2 -c "$s" -o "$o" || exit 255
  fi' "$work" "$root" "$flags"
em++ -O2 -fexceptions -mtail-call "$work"/obj/*.o -o "$work/nav_test.js" -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node \
  -sNODERAWFS=1 --pre-js "$root/src/platform/nav/web/nav_backend_web.js"
shift $(( $# > 0 ? 1 : 0 ))
cd "$work" && exec node --no-experimental-fetch nav_test.js "$@"
