#!/usr/bin/env bash
# Fails with the list of tracked C++ files that clang-format would change.
set -euo pipefail
cd "$(dirname "$0")/.."
# One clang-format run over all files (a run per file costs ten times the CPU); it names every file it
# would change in a "FILE:LINE:COL: error: code should be clang-formatted" line.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
status=0
git ls-files -z '*.cpp' '*.h' '*.hpp' '*.cc' | xargs -0 -r clang-format --dry-run -Werror >/dev/null 2>"$err" ||
  status=$?
mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' "$err" | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: ${#bad[@]} file(s) to reformat with clang-format -i:"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
if [ $status -ne 0 ]; then
  echo "check-format: clang-format failed (exit $status):"
  cat "$err"
  exit 1
fi
echo "check-format: every C++ file is formatted"
