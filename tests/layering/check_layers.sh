#!/usr/bin/env bash
# The layers of the source tree, checked from the include lines:
#  - the engine (src/platform) includes only its own headers;
#  - the game's subsystems never include the composition root (src/scene);
#  - no game code includes SDL, GL, Bullet, Detour, SQLite or stb directly.
set -u
src=${1:?usage: check_layers.sh SRC_DIR}
cd "$src" || exit 2
fail=0
report() { echo "layering: $1"; echo "$2" | sed 's/^/  /'; fail=1; }

hits=$(grep -rnE '^\s*#\s*include\s+"' platform | grep -vE '#\s*include\s+"platform/')
[ -n "$hits" ] && report "the engine includes game headers:" "$hits"

game="core levels battle camera ui economy services util"
hits=$(grep -rnE '^\s*#\s*include\s+"scene/' $game)
[ -n "$hits" ] && report "a subsystem includes the composition root:" "$hits"

libs='SDL|GL/|epoxy/|bullet/|btBullet|Bullet|recastnavigation/|Detour|Recast|sqlite3|stb_'
hits=$(grep -rnE "^\s*#\s*include\s+[<\"]($libs)" $game scene)
[ -n "$hits" ] && report "game code includes an engine library directly:" "$hits"

[ $fail -eq 0 ] && echo "layering: every include respects the layers"
exit $fail
