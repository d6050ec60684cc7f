#!/usr/bin/env bash
# Builds and runs every test: the release build, then the address and
# undefined-behaviour sanitizer build; then each fuzz target for 30 seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)
for kind in release asan; do
  echo "== $kind build"
  "$root/scripts/build.sh" "$kind"
  dir="$root/build"; [ "$kind" = asan ] && dir="$root/build-asan"
  echo "== $kind tests"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 900)
done
echo "== fuzz targets, 30 s each"
"$root/fuzz/run.sh" all 30
