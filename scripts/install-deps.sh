#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need.
# Safe to run again: apt-get skips what is already there.
# The fuzz targets (fuzz/run.sh) need clang 14 and its runtime libraries
# (libFuzzer and the sanitizers), which only libclang-rt-14-dev brings.
# ffmpeg is for velmora --video and its tests (which skip without it).
# scripts/check-cross.sh compiles the demo core for aarch64 and WebAssembly
# with g++-aarch64-linux-gnu and emscripten; scripts/web.sh builds the page with
# emscripten and tests it in chromium-headless-shell. libhwy-dev (Google
# Highway) builds the wide loops (pc/simd_choice.h).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libsndfile1-dev libsoxr-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libimagequant-dev
  kbd console-setup-linux sox ffmpeg desktop-file-utils
  xvfb xauth xdotool
  clang-14 libclang-rt-14-dev
  g++-aarch64-linux-gnu emscripten chromium-headless-shell
  libhwy-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
