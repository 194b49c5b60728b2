#!/usr/bin/env bash
# Fuzzes every loader of outside input with libFuzzer (clang, AddressSanitizer and UBSan).
#   scripts/fuzz.sh [SECONDS]        each target for SECONDS (default 60), growing a working corpus
#                                    in build-fuzz/corpus/ from the committed one in tests/fuzz/corpus/
#   scripts/fuzz.sh --ci [SECONDS]   each target for SECONDS (default 5) on the committed corpus only
# FUZZ_JOBS targets run at a time (default 2); FUZZ_RUNS=N also ends each target after N executions.
# Prints the executions of each target; exits non-zero
# when a target finds a fault (its input is kept in build-fuzz/findings/<target>/).
set -euo pipefail
cd "$(dirname "$0")/.."

ci=0
if [ "${1:-}" = "--ci" ]; then
  ci=1
  shift
fi
seconds=${1:-$([ $ci -eq 1 ] && echo 5 || echo 60)}
jobs=${FUZZ_JOBS:-2}
dir=build-fuzz
targets=(level environment troops deployment shop scenario settings)

./scripts/install-deps.sh --fuzz
if ! command -v clang++-14 >/dev/null 2>&1 && ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang is missing (scripts/install-deps.sh --fuzz installs clang-14 and libclang-rt-14-dev)" >&2
  exit 1
fi
cxx=$(command -v clang++-14 || command -v clang++)
cc=$(command -v clang-14 || command -v clang)
# Line tables only and no tests or benchmarks: the fuzz build is the libraries and the targets.
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DZEN_FUZZ=ON -DZEN_BUILD_TESTS=OFF -DZEN_BUILD_BENCH=OFF \
  >/dev/null
cmake --build "$dir" --target fuzz_targets -j"$(nproc 2>/dev/null || echo 2)"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$dir/logs"
run() {
  local t=$1
  local findings=$dir/findings/$t
  mkdir -p "$findings"
  # libFuzzer adds new inputs to the first corpus: a working one, never the committed corpus.
  local corpora
  if [ $ci -eq 1 ]; then
    rm -rf "$dir/ci-corpus/$t" && mkdir -p "$dir/ci-corpus/$t" && cp tests/fuzz/corpus/"$t"/* "$dir/ci-corpus/$t/"
    corpora=("$dir/ci-corpus/$t")
  else
    mkdir -p "$dir/corpus/$t"
    corpora=("$dir/corpus/$t" "tests/fuzz/corpus/$t")
  fi
  "$dir/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -dict=tests/fuzz/json.dict -artifact_prefix="$findings/" -print_final_stats=1 \
    ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} "${corpora[@]}" \
    >"$dir/logs/$t.log" 2>&1
}

failed=0
pids=()
names=()
for t in "${targets[@]}"; do
  run "$t" &
  pids+=($!)
  names+=("$t")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 0.2; done
done
for i in "${!pids[@]}"; do
  t=${names[$i]}
  if wait "${pids[$i]}"; then status=ok; else
    status=FAULT
    failed=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz $t: $status, $runs executions in ${seconds} s"
  if [ $status = FAULT ]; then
    grep -E "ERROR|SUMMARY|runtime error" "$dir/logs/$t.log" | head -5
    echo "  log: $dir/logs/$t.log, input: $dir/findings/$t/"
  fi
done
exit $failed
