#!/usr/bin/env bash
# Compiles every target as one single unity batch (no optimisation, no debug info), so that no two
# sources of a target clash however the batches of the normal build fall: a file-local helper or
# constant named like another file's shows here as a redefinition or an ambiguous call. Mend it by
# renaming, or keep the file out of the batches with
#   set_source_files_properties(FILE [TARGET_DIRECTORY zen_game] PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# usage: scripts/check-unity.sh [BUILD_DIR]   (default build-unity-check)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-unity-check}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" -DZEN_UNITY=ON -DZEN_UNITY_BATCH=0 \
  >/dev/null
cmake --build "$dir" -j"$(nproc 2>/dev/null || echo 2)"
echo "check-unity: every target compiles as one unity batch"
