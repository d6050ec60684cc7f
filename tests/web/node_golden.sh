#!/usr/bin/env bash
# The web build against the native one: the same headless run of the default
# asset file under node and natively must write the same frame log, event log,
# WAV and console text, byte for byte (the golden run's options). Prints the
# node run's speed against real time.
#
#   tests/web/node_golden.sh NATIVE_BUILD WEB_BUILD [TIME_LIMIT]   (default 900: the whole show)
set -euo pipefail
native=$1 web=$2 limit=${3:-900}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
options=(--headless --time-limit "$limit" --answers Y2)

run() {  # NAME PROGRAM...: one run's files in $scratch/NAME.*
  local name=$1
  shift
  "$@" --assets "$native/velmora.exe" "${options[@]}" --frame-log "$scratch/$name.frames" \
    --event-log "$scratch/$name.events" --wav "$scratch/$name.wav" >"$scratch/$name.out" ||
    { echo "node_golden: $name run failed with status $?" >&2; exit 1; }
}

run native "$native/app/velmora"
TIMEFORMAT='%R %U %S'
timing=$({ time run node node "$web/velmora-node.js" 2>&3; } 3>&2 2>&1) || exit 1
read -r wall user system <<<"$timing"

failed=0
for part in frames events wav out; do
  if ! cmp -s "$scratch/native.$part" "$scratch/node.$part"; then
    echo "node_golden: the node run's $part differs from the native run's:" >&2
    cmp "$scratch/native.$part" "$scratch/node.$part" >&2 || true
    failed=1
  fi
done
[ $failed -eq 0 ] || exit 1
emulated=$(awk -F'[= ]' 'END {print $4 / 1e6}' "$scratch/native.frames")
echo "node_golden: frame log ($(wc -l <"$scratch/node.frames") frames), event log, WAV" \
  "($(stat -c %s "$scratch/node.wav") bytes) and console text the same, byte for byte"
awk -v e="$emulated" -v w="$wall" -v c="$(echo "$user + $system" | bc)" 'BEGIN {
  printf "node_golden: %.1f emulated s in %.2f s wall (%.1f x real time), %.2f s CPU (%.1f x)\n",
         e, w, e / w, c, e / c }'
