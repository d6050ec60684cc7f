#!/usr/bin/env bash
# Builds everything (the asset file included) and runs the demo. Options go to velmora.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
cd "$root/build"
exec ./app/velmora --assets "$root/build/velmora.exe" "$@"
