#!/bin/sh
# One bad input given to the game: it must fail (non-zero exit, never 0) soon, and say why.
#   refused.sh ZENTRILO WORKDIR 'EXPECTED TEXT' 'SCENARIO JSON or -' 'BAD LEVEL 0 JSON or -' ARGS...
# The scenario, when given, is run with --script ("@deep" is a list nested 100,000 deep); a bad
# level file replaces level 0 in a copy of the assets. An argument EMPTY stands for "".
zen=$1 work=$2 expected=$3 scenario=$4 level=$5
shift 5
for a in "$@"; do
  shift
  [ "$a" = EMPTY ] && a=""
  set -- "$@" "$a"
done
rm -rf "$work" && mkdir -p "$work/data" || exit 2
if [ "$scenario" = "@deep" ]; then
  awk 'BEGIN { for (i = 0; i < 100000; i++) printf "["; for (i = 0; i < 100000; i++) printf "]" }' \
    >"$work/scenario.json"
  set -- --script "$work/scenario.json" "$@"
elif [ "$scenario" != "-" ]; then
  printf '%s' "$scenario" >"$work/scenario.json"
  set -- --script "$work/scenario.json" "$@"
fi
if [ "$level" != "-" ]; then
  cp -r "$ZEN_ASSETS" "$work/assets" && printf '%s' "$level" >"$work/assets/Prefabs/Levels/0.json" || exit 2
  ZEN_ASSETS=$work/assets
  export ZEN_ASSETS
fi
"$zen" --headless --seed 1 --data-dir "$work/data" "$@" >"$work/out.txt" 2>&1
code=$?
if [ $code -eq 0 ]; then
  echo "refused: exited 0 for: $*"
  tail -20 "$work/out.txt"
  exit 1
fi
if ! grep -qF -- "$expected" "$work/out.txt"; then
  echo "refused: exit $code, but no line says: $expected"
  tail -20 "$work/out.txt"
  exit 1
fi
echo "refused with exit $code: $(grep -F -- "$expected" "$work/out.txt" | head -1)"
