#!/usr/bin/env bash
# The folder tree is the layer diagram: each folder includes only from the
# folders below it. This script holds the diagram as a table and fails, one line
# per include, when a file includes a project header from a folder it may not.
#
#   scripts/check-layers.sh [ROOT]    check the tree at ROOT (default: this checkout)
#   scripts/check-layers.sh --planted check a scratch copy with one wrong-way
#                                     include planted in it; succeeds only if
#                                     that include is found
set -euo pipefail

# What each folder may include, besides itself. Bottom to top: the shared
# helpers, the seam, the emulated PC and its host; the demo's services, its
# player and renderer, the scenes, the top of the demo; the default show's
# generators and the asset commands; the programs, and the web host (a host
# beside host/ and a program: the demo on the PC, in a page or under node). Tests sit outside the
# layers; fuzz targets and benchmarks too, but they do not include tests/.
declare -A may_include=(
  [base]=""
  [zlib_shim]=""
  [png]="base"
  [machine]="base"
  [pc]="machine base"
  [host]="pc machine png base"
  [services]="machine base"
  [music]="services machine base"
  [render3d]="services machine base"
  [scenes]="music render3d services machine base"
  [demo]="scenes music render3d services machine base"
  [default_show]="demo scenes music render3d services machine base"
  [assets]="default_show demo scenes music render3d services machine png base"
  [web]="demo scenes music render3d services pc machine base"
  [app]="assets default_show demo scenes music render3d services host pc machine png base"
  [fuzz]="assets default_show demo scenes music render3d services host pc machine png base"
  [benchmarks]="assets default_show demo scenes music render3d services host pc machine png base"
  [tests]="*"
)

check_tree() {
  local root=$1 failures=0 file folder line number target allowed
  while IFS= read -r file; do
    folder=${file%%/*}
    if [[ -z ${may_include[$folder]+set} ]]; then
      echo "$file: folder '$folder' has no place in the layer table of scripts/check-layers.sh"
      failures=$((failures + 1))
      continue
    fi
    allowed=" ${may_include[$folder]} "
    while IFS=: read -r number line; do
      target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$line")
      if [[ $target == ../* || $target == */../* ]]; then
        echo "$file:$number: includes \"$target\" by a relative path; name the folder instead"
        failures=$((failures + 1))
        continue
      fi
      [[ $target == */* ]] || continue  # a header beside the file
      local top=${target%%/*}
      [[ $folder != tests && ! -d $root/$top && -d $root/tests/$top ]] && top=tests  # a test helper
      [[ $top == "$folder" || $allowed == " * " ]] && continue
      [[ -d $root/$top ]] || continue  # not a project folder (a library's own path)
      if [[ $allowed != *" $top "* ]]; then
        echo "$file:$number: $folder/ includes \"$target\"; $folder/ may include only:${may_include[$folder]:- nothing of the project}"
        failures=$((failures + 1))
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$file" || true)
  done < <(cd "$root" && find . -path ./build\* -prune -o -path ./.git -prune -o -path ./node_modules -prune -o -name node_modules -prune \
             -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.hpp' \) -print \
             | sed 's#^\./##' | grep / | sort)
  if ((failures > 0)); then
    echo "check-layers: $failures wrong-way include(s) (the diagram: docs/ARCHITECTURE.md)"
    return 1
  fi
  echo "check-layers: every include follows the layers"
}

# A copy of the sources with the emulated PC including a scene's header: the
# check must find exactly that line.
check_planted() {
  local root=$1 scratch
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' RETURN
  (cd "$root" && find . -path ./build\* -prune -o -path ./.git -prune -o -path ./node_modules -prune -o -name node_modules -prune \
     -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | tar -cf - -T -) | tar -xf - -C "$scratch"
  printf '#include "scenes/scene_context.h"\n' >>"$scratch/pc/pc.cpp"
  local report
  if report=$(check_tree "$scratch"); then
    echo "check-layers --planted: the planted include in pc/pc.cpp was not found"
    return 1
  fi
  if ! grep -q '^pc/pc.cpp:[0-9]*: pc/ includes "scenes/scene_context.h"' <<<"$report"; then
    echo "check-layers --planted: the check failed, but not on the planted line:"
    echo "$report"
    return 1
  fi
  echo "check-layers --planted: the planted wrong-way include was found:"
  grep '^pc/pc.cpp' <<<"$report"
}

here=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in
  --planted) check_planted "${2:-$here}" ;;
  -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' ;;
  *) check_tree "${1:-$here}" ;;
esac
