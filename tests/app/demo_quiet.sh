#!/bin/sh
# The demo prints what a player reads (its progress lines and the result) and keeps the developer
# log off the terminal unless --verbose asks for it.
# usage: demo_quiet.sh ZENTRILO WORKDIR
set -u
bin=$1 work=$2
rm -rf "$work" && mkdir -p "$work" || exit 1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
fail() { echo "demo_quiet: $*"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }

"$bin" --headless --demo --seed 1 --data-dir "$work/data" >"$work/out" 2>"$work/err"
rc=$?
[ $rc -eq 0 ] || fail "the demo exited $rc"
grep -q '^demo: level ' "$work/out" || fail "no demo line on stdout"
grep -q '^battle .* s: own [0-9]*, enemy [0-9]*$' "$work/out" || fail "no progress line on stdout"
grep -Eq '^result: (VICTORY|DEFEAT) after ' "$work/out" || fail "no result line on stdout"
if grep -Evq '^(demo: |battle |result: )' "$work/out"; then fail "stdout holds more than the demo's lines"; fi
if grep -q '^\[info\]' "$work/err"; then fail "developer lines on stderr without --verbose"; fi

"$bin" --headless --verbose --frames 1 --data-dir "$work/data" >"$work/out" 2>"$work/err"
rc=$?
[ $rc -eq 0 ] || fail "the verbose run exited $rc"
grep -q '^\[info\] headless run ended after 1 frames' "$work/err" || fail "--verbose kept the developer lines off stderr"
exit 0
