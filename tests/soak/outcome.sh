#!/bin/sh
# outcome.sh SOAK FAKE_GAME BATTLE_ENDING EXPECTED_EXIT "SUMMARY COUNTS" ["PROBLEM"]
# Plays two battles with the stand-in game ending each as told; the soak must exit as expected and
# its summary must give the counts (and each battle line the problem, when given). The ending
# "stopped" is a hang with the soak itself sent SIGTERM after a second.
soak=$1 game=$2 ending=$3 want=$4 counts=$5 problem=$6
work=$(mktemp -d) || exit 2
if [ "$ending" = stopped ]; then
  FAKE_BATTLE=hang "$soak" --game "$game" --assets "$ZEN_ASSETS" --battles 2 --jobs 2 --wall 30 --work "$work/w" \
    >"$work/out" 2>&1 &
  pid=$!
  sleep 1
  kill -TERM "$pid"
  wait "$pid"
  rc=$?
  out=$(cat "$work/out")
  echo "$out" | grep -q "soak: STOPPED by signal 15" || { rc=99; echo "FAIL: no STOPPED line"; }
else
  out=$(FAKE_BATTLE=$ending "$soak" --game "$game" --assets "$ZEN_ASSETS" --battles 2 --jobs 2 --wall 2 \
    --work "$work/w" 2>&1)
  rc=$?
fi
rm -rf "$work"
echo "$out"
[ "$rc" = "$want" ] || { echo "FAIL: exit $rc, expected $want"; exit 1; }
echo "$out" | grep -q "soak: summary: 2 battles: $counts;" || { echo "FAIL: no summary with '$counts'"; exit 1; }
if [ -n "$problem" ]; then
  [ "$(echo "$out" | grep -c "problem: .*$problem")" = 2 ] || { echo "FAIL: not two battles with '$problem'"; exit 1; }
fi
exit 0
