#!/bin/sh
# The browser test of the built page: tests/web/run.sh [build-web]  (screenshots in <build-web>/web-test/).
# Needs node, npm and Debian's chromium; npm installs the DevTools client into the build folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build-web}" && pwd)
npm_dir=$build/web-test-npm
mkdir -p "$npm_dir"
if [ ! -d "$npm_dir/node_modules/chrome-remote-interface" ] || ! cmp -s "$here/package-lock.json" "$npm_dir/package-lock.json"; then
  cp "$here/package.json" "$here/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
fi
# Run from there so that its node_modules is found.
cp "$here/browser_test.mjs" "$npm_dir/"
exec node "$npm_dir/browser_test.mjs" --build "$build" --out "$build/web-test" ${CHROMIUM:+--chromium "$CHROMIUM"} ${ZEN_WEB_TEST_DPR:+--dpr "$ZEN_WEB_TEST_DPR"}
