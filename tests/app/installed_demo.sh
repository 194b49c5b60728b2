#!/bin/sh
# `cmake --install` of the runtime component into a fresh prefix gives a game that runs from there:
# the binary finds its data beside itself (no ZEN_ASSETS, no source tree), and the desktop entry
# and the icon are where desktops look for them.
# usage: installed_demo.sh BUILD_DIR WORKDIR
set -u
build=$1 work=$2
rm -rf "$work" && mkdir -p "$work/run" || exit 1
prefix=$work/prefix
fail() { echo "installed_demo: $*"; for f in install.log out err; do [ -f "$work/$f" ] && { echo "--- $f"; cat "$work/$f"; }; done; exit 1; }

cmake --install "$build" --prefix "$prefix" --component runtime >"$work/install.log" 2>&1 || fail "cmake --install failed"
for f in bin/zentrilo share/zentrilo/assets/data/troops.json share/zentrilo/assets/fonts/Quicksand-LICENSE.txt \
         share/applications/zentrilo.desktop share/icons/hicolor/256x256/apps/zentrilo.png; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/zentrilo" ] || fail "bin/zentrilo is not executable"
grep -q '^Exec=zentrilo$' "$prefix/share/applications/zentrilo.desktop" || fail "the desktop entry does not start zentrilo"
grep -q '^Icon=zentrilo$' "$prefix/share/applications/zentrilo.desktop" || fail "the desktop entry names another icon"
if find "$prefix" -name 'test_*' -o -name 'zentrilo-bench' | grep -q .; then fail "developer programs were installed"; fi

# From a folder with nothing in it, as a player starts it from a menu.
cd "$work/run" || exit 1
env -u ZEN_ASSETS SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$prefix/bin/zentrilo" --headless --demo --seed 1 --data-dir "$work/data" >"$work/out" 2>"$work/err"
rc=$?
[ $rc -eq 0 ] || fail "the installed demo exited $rc"
grep -Eq '^result: (VICTORY|DEFEAT) after ' "$work/out" || fail "the installed demo printed no result"
exit 0
