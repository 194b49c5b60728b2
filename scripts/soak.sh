#!/usr/bin/env bash
# The large battle soak: seeded headless battles of the real game over every level template, with
# the demo's line and with random drawings, in the release build and under the sanitizers. Each run
# reports the decided share, the time to decide (median and worst, game and wall seconds) and the
# peak memory of a battle; the script fails unless every battle was decided by the fight.
#   scripts/soak.sh [--battles 2000] [--asan-battles N] [--seed 1] [--jobs J] [--skip-asan]
# Builds build/ and build-asan/ as test.sh does when they are missing; the full logs (one line per
# battle, with the command that reproduces a battle that was not decided) go to build*/soak.log.
set -euo pipefail
cd "$(dirname "$0")/.."

battles=2000
asan_battles=""
seed=1
jobs=$(nproc 2>/dev/null || echo 2)
asan=1
while [ $# -gt 0 ]; do
  case "$1" in
    --battles) battles="$2"; shift 2 ;;
    --asan-battles) asan_battles="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --skip-asan) asan=0; shift ;;
    *) echo "soak.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
asan_battles=${asan_battles:-$battles}

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ZEN_ASSETS="$PWD/assets"
status=0

if [ ! -x build/tools/soak/zentrilo-soak ] || [ ! -x build/app/zentrilo ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1"
  cmake --build build -j"$jobs" --target zentrilo zentrilo-soak
fi
echo "== release build: $battles battles"
build/tools/soak/zentrilo-soak --game build/app/zentrilo --battles "$battles" --seed "$seed" --jobs "$jobs" \
  | tee build/soak.log | grep -v '^battle ' || status=1

if [ $asan -eq 1 ]; then
  if [ ! -x build-asan/tools/soak/zentrilo-soak ] || [ ! -x build-asan/app/zentrilo ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DZEN_SANITIZE=ON -DZEN_BUILD_BENCH=OFF
    cmake --build build-asan -j"$jobs" --target zentrilo zentrilo-soak
  fi
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  echo "== sanitizer build: $asan_battles battles"
  build-asan/tools/soak/zentrilo-soak --game build-asan/app/zentrilo --battles "$asan_battles" --seed "$seed" \
    --jobs "$jobs" | tee build-asan/soak.log | grep -v '^battle ' || status=1
fi
exit $status
