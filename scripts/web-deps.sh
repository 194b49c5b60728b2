#!/usr/bin/env bash
# Builds the browser build's C libraries (SDL2, Bullet, SQLite) for WebAssembly from Debian's source
# packages, at the versions this machine's -dev packages have, into a prefix outside the tree:
#   ${ZEN_WEB_CACHE:-~/.cache/zentrilo-web}/<versions>/{include,lib,lib/pkgconfig}
# A prefix that exists is reused. The last line printed is the prefix.
#
# The sources come through a private apt configuration: a deb-src entry made from the machine's own
# Debian entries, with its own package lists, in a temporary folder removed at exit; the machine's apt
# setup is never changed. SDL and Bullet are compiled straight from their sources with our own file lists
# (SDL's shipped Emscripten config header; Bullet's one-file-per-library sources): their CMake configure
# steps would cost minutes of emcc link checks.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

export NODE_PATH=/usr/share/nodejs  # emcc's JS tools need Debian's node modules (acorn)
jobs=$(nproc 2>/dev/null || echo 2)

version_of() {  # installed version of a package, else the candidate apt would install
  local v
  v=$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true)
  [ -n "$v" ] || v=$(apt-cache policy "$1" | awk '/Candidate:/ {print $2}')
  if [ -z "$v" ] || [ "$v" = "(none)" ]; then
    echo "web-deps: no version of $1 is known to apt" >&2
    exit 1
  fi
  echo "$v"
}

sdl_v=$(version_of libsdl2-dev)
bullet_v=$(version_of libbullet-dev)
sqlite_v=$(version_of libsqlite3-dev)
emcc_v=$(version_of emscripten)
# The recipe below is part of the key: changing it builds a fresh prefix.
recipe=$(sha256sum "$here/scripts/web-deps.sh" | cut -c1-10)
key="sdl2-${sdl_v}_bullet-${bullet_v}_sqlite-${sqlite_v}_emcc-${emcc_v}_${recipe}"
key=${key//[^A-Za-z0-9._-]/_}
cache=${ZEN_WEB_CACHE:-$HOME/.cache/zentrilo-web}
prefix=$cache/$key

if [ -f "$prefix/.complete" ]; then
  echo "web-deps: using $prefix"
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zentrilo-web-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/apt/parts" "$work/apt/lists/partial" "$work/src"

# deb-src twins of the machine's Debian entries (deb822 files and one-line lists).
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*\/debian(-security)?\/?(\n|$)/ {
           gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); print }' "$f"
  done
} >"$work/apt/parts/web-src.sources"
cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
  sed -nE 's#^deb (\[[^]]*\] )?([^ ]+/debian(-security)?/?) #deb-src \1\2 #p' >"$work/apt/parts/web-src.list" || true
if [ ! -s "$work/apt/parts/web-src.sources" ] && [ ! -s "$work/apt/parts/web-src.list" ]; then
  echo "web-deps: no Debian entry found in /etc/apt to fetch source packages from" >&2
  exit 1
fi
[ -s "$work/apt/parts/web-src.list" ] || rm -f "$work/apt/parts/web-src.list"
[ -s "$work/apt/parts/web-src.sources" ] || rm -f "$work/apt/parts/web-src.sources"
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$work/apt/parts"
  -o "Dir::State::Lists=$work/apt/lists" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
echo "web-deps: fetching libsdl2 $sdl_v, bullet $bullet_v, sqlite3 $sqlite_v (Debian source packages)"
apt-get "${apt_opts[@]}" -qq update
(cd "$work/src" && apt-get "${apt_opts[@]}" -qq source "libsdl2=$sdl_v" "bullet=$bullet_v" "sqlite3=$sqlite_v" >/dev/null)

stage=$work/prefix
mkdir -p "$stage/include" "$stage/lib/pkgconfig"
cflags=(-O2 -DNDEBUG -w)

# compile OUT_DIR FLAGS... -- SOURCES...: one emcc per source, in parallel; objects named after the path.
compile() {
  local out=$1
  shift
  local flags=()
  while [ "$1" != "--" ]; do
    flags+=("$1")
    shift
  done
  shift
  mkdir -p "$out"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'src=$1; shift; exec emcc "$@" -c "$src" -o "$0/$(basename "$src").o"' "$out" {} "${flags[@]}"
}

# --- SDL2: the subsystems the game uses (video, events, touch, audio, timers) on the Emscripten drivers.
sdl=$(echo "$work"/src/libsdl2-*/)
sdl=${sdl%/}
(
  cd "$sdl/src"
  dirs=(. atomic audio audio/emscripten audio/dummy audio/disk cpuinfo dynapi events file filesystem/emscripten
    haptic haptic/dummy joystick joystick/emscripten joystick/virtual loadso/dlopen locale locale/emscripten
    misc misc/emscripten power power/emscripten render render/opengles2 render/software sensor sensor/dummy
    stdlib thread thread/generic timer timer/unix video video/emscripten video/dummy video/yuv2rgb)
  srcs=()
  for d in "${dirs[@]}"; do
    for f in "$d"/*.c; do [ -f "$f" ] && srcs+=("$sdl/src/${f#./}"); done
  done
  compile "$work/obj/sdl" "${cflags[@]}" -I"$sdl/include" -- "${srcs[@]}"
)
emar rcs "$stage/lib/libSDL2.a" "$work"/obj/sdl/*.o
mkdir -p "$stage/include/SDL2"
cp "$sdl"/include/*.h "$stage/include/SDL2/"
sdl_upstream=${sdl_v%%+*}
cat >"$stage/lib/pkgconfig/sdl2.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: sdl2
Description: SDL2 for Emscripten (Debian source $sdl_v)
Version: ${sdl_upstream%%-*}
Libs: -L\${libdir} -lSDL2
Cflags: -I\${includedir}/SDL2
EOF

# --- Bullet: single precision (as Debian's bullet.pc), the three libraries the game links.
bullet=$(echo "$work"/src/bullet-*/)
bullet=${bullet%/}
compile "$work/obj/bullet" "${cflags[@]}" -I"$bullet/src" -- \
  "$bullet/src/btLinearMathAll.cpp" "$bullet/src/btBulletCollisionAll.cpp" "$bullet/src/btBulletDynamicsAll.cpp"
emar rcs "$stage/lib/libLinearMath.a" "$work/obj/bullet/"*btLinearMathAll.cpp.o
emar rcs "$stage/lib/libBulletCollision.a" "$work/obj/bullet/"*btBulletCollisionAll.cpp.o
emar rcs "$stage/lib/libBulletDynamics.a" "$work/obj/bullet/"*btBulletDynamicsAll.cpp.o
mkdir -p "$stage/include/bullet"
(cd "$bullet/src" && find . -name '*.h' -exec cp --parents {} "$stage/include/bullet/" \;)
cat >"$stage/lib/pkgconfig/bullet.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/bullet

Name: bullet
Description: Bullet for Emscripten (Debian source $bullet_v)
Version: ${bullet_v%%+*}
Libs: -L\${libdir} -lBulletDynamics -lBulletCollision -lLinearMath
Cflags: -I\${includedir}
EOF

# --- SQLite: Debian's source has no amalgamation; make it natively (needs tclsh), compile it for wasm.
sqlite=$(echo "$work"/src/sqlite3-*/)
sqlite=${sqlite%/}
(
  mkdir -p "$work/sqlite-native" && cd "$work/sqlite-native"
  "$sqlite/configure" --disable-tcl >/dev/null
  make -s sqlite3.c >/dev/null
)
compile "$work/obj/sqlite" "${cflags[@]}" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -- "$work/sqlite-native/sqlite3.c"
emar rcs "$stage/lib/libsqlite3.a" "$work/obj/sqlite/"*.o
cp "$work/sqlite-native/sqlite3.h" "$work/sqlite-native/sqlite3ext.h" "$stage/include/" 2>/dev/null ||
  cp "$work/sqlite-native/sqlite3.h" "$stage/include/"
cat >"$stage/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQLite for Emscripten (Debian source $sqlite_v)
Version: ${sqlite_v%%-*}
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF

# Licences travel with the libraries.
mkdir -p "$stage/share/licenses"
cp "$sdl/LICENSE.txt" "$stage/share/licenses/SDL2.txt" 2>/dev/null || true
cp "$bullet/LICENSE.txt" "$stage/share/licenses/bullet.txt" 2>/dev/null || true

mkdir -p "$cache"
rm -rf "$prefix"
mv "$stage" "$prefix"
touch "$prefix/.complete"
echo "web-deps: built $prefix"
echo "$prefix"
