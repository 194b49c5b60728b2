#!/usr/bin/env bash
# Installs the Debian packages Zentrilo builds and runs with (--web: also the browser build's; --fuzz:
# also the fuzzers' clang). Only missing packages are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libbullet-dev librecast-dev
  libsqlite3-dev libstb-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libegl-mesa0 libgl1-mesa-dri libgles-dev
  fonts-quicksand clang-format
)
for option in "$@"; do
  case "$option" in
    # ./web.sh: the browser build's compiler, and what fetching and preparing Debian's sources needs.
    --web) PACKAGES+=(emscripten nodejs dpkg-dev tcl python3 ninja-build chromium) ;;
    # scripts/fuzz.sh: libFuzzer and the sanitizers' runtime come with Debian's clang.
    --fuzz) PACKAGES+=(clang-14 libclang-rt-14-dev) ;;
    *) echo "install-deps: unknown option $option (--web, --fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages are already installed."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install-deps: run as root or install them yourself." >&2
    exit 1
  fi
fi

export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
# Refresh the package lists only when apt cannot find something.
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
  echo "install-deps: a package was not found; running apt-get update once and retrying"
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
echo "install-deps: done."
