#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test through CTest.
#   ./test.sh              Release build with debug info in build/
#   ./test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")"

sanitize=0
[ "${1:-}" = "--sanitize" ] && sanitize=1

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
if [ $sanitize -eq 1 ]; then
  dir=build-asan
  # Line tables are enough for sanitizer stack traces and keep the build quick; the benchmarks and
  # the developer tools that no test runs are left to the release build.
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DZEN_SANITIZE=ON \
    -DZEN_BUILD_BENCH=OFF -DZEN_BUILD_TOOLS=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # The software GL driver draws on the calling thread: its worker threads made LeakSanitizer's
  # end-of-run thread walk crash when confined to two cores ("Tracer caught signal 11").
  export LP_NUM_THREADS=0
else
  dir=build
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1"
fi
cmake --build "$dir" -j"$jobs"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# GoogleTest's TempDir() for the tests' own files: inside the build, so two checkouts (or the release and
# sanitizer builds) tested on one machine never share /tmp/<name>.
export TEST_TMPDIR="$PWD/$dir/test-tmp"
rm -rf "$TEST_TMPDIR" && mkdir -p "$TEST_TMPDIR"
ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 300

if [ $sanitize -eq 0 ]; then
  # The game itself starts and ends cleanly without a display.
  data=$(mktemp -d)
  "$dir/app/zentrilo" --headless --seconds 5 --data-dir "$data" >/dev/null
  rm -rf "$data"
  echo "test.sh: the headless run exited cleanly"
fi
