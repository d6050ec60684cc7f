#!/usr/bin/env bash
# Builds and runs every test: the tree's checks (layers, format), then the
# release (gcc), sanitizer (address, undefined) and clang builds, each with
# warnings as errors and its tests; clang-tidy over the release build; the
# syntax-only cross-compile for aarch64 and WebAssembly; the browser and node
# build with its tests; each fuzz target for 30 seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)
echo "== layers and format"
"$root/scripts/check-layers.sh"
"$root/scripts/check-format.sh"
for kind in release asan clang; do
  echo "== $kind build"
  "$root/scripts/build.sh" "$kind" -DVELMORA_WERROR=ON
  case "$kind" in
    release) dir="$root/build" ;;
    *) dir="$root/build-$kind" ;;
  esac
  echo "== $kind tests"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 900)
done
echo "== clang-tidy"
"$root/scripts/check-tidy.sh" "$root/build"
echo "== cross-compile, syntax only"
"$root/scripts/check-cross.sh"
echo "== the browser and node build"
"$root/scripts/web.sh" test
echo "== fuzz targets, 30 s each"
"$root/fuzz/run.sh" all 30
