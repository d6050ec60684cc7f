#!/usr/bin/env bash
# Times velmora-mod --wav against openmpt123 --render on the default module,
# pair by pair in one run, and prints the ratio. openmpt123 is only a timing
# reference: this script installs Debian's package itself (it is not a
# dependency of the project) and never looks at what it renders.
#   scripts/compare-openmpt.sh [BUILD_DIR] [PAIRS]      (default: build, 9)
# Both write 16-bit stereo WAV at the rate velmora-mod renders (the card's rate
# for the module's voices); openmpt123 keeps its other defaults. Each pair runs
# the two back to back, the order alternating; the figure is the ratio of the
# minima of CPU time (user + system), with wall time beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
pairs=${2:-9}

if ! command -v openmpt123 >/dev/null; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq openmpt123 >/dev/null
fi

cmake --build "$build" --target velmora-mod velmora-assets velmora_asset_file >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/app/velmora-assets" extract "$build/velmora.exe" "$scratch/assets" >/dev/null
cp "$scratch/assets/module.mod" "$scratch/song.mod"

# One timed run: prints "cpu wall" in seconds.
timed() {
  local TIMEFORMAT='%U %S %R'
  local t
  t=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
  awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' <<<"$t"
}

ours() { "$build/app/velmora-mod" "$scratch/song.mod" --wav "$scratch/ours.wav"; }
rate=0
ours
rate=$(od -An -j24 -N4 -tu4 "$scratch/ours.wav" | tr -d ' ')  # the WAV header's sample rate
theirs() {
  openmpt123 --render --force --quiet --no-float --samplerate "$rate" "$scratch/song.mod"
}
theirs  # a first run of each outside the timing: files and libraries in the cache

printf "%-5s %-24s %-24s\n" pair "velmora-mod cpu/wall s" "openmpt123 cpu/wall s"
best_ours=; best_theirs=; best_ours_wall=; best_theirs_wall=
for ((i = 1; i <= pairs; i++)); do
  if ((i % 2)); then
    a=$(timed ours); b=$(timed theirs)
  else
    b=$(timed theirs); a=$(timed ours)
  fi
  printf "%-5s %-24s %-24s\n" "$i" "$a" "$b"
  read -r ca wa <<<"$a"
  read -r cb wb <<<"$b"
  best_ours=$(awk -v x="$ca" -v m="$best_ours" 'BEGIN { print (m == "" || x < m) ? x : m }')
  best_theirs=$(awk -v x="$cb" -v m="$best_theirs" 'BEGIN { print (m == "" || x < m) ? x : m }')
  best_ours_wall=$(awk -v x="$wa" -v m="$best_ours_wall" 'BEGIN { print (m == "" || x < m) ? x : m }')
  best_theirs_wall=$(awk -v x="$wb" -v m="$best_theirs_wall" 'BEGIN { print (m == "" || x < m) ? x : m }')
done
awk -v a="$best_ours" -v b="$best_theirs" -v aw="$best_ours_wall" -v bw="$best_theirs_wall" -v r="$rate" 'BEGIN {
  printf "default module at %d Hz, best of each: velmora-mod %.3f s CPU (%.3f s wall), openmpt123 %.3f s CPU (%.3f s wall)\n", r, a, aw, b, bw
  printf "velmora-mod --wav is %.1f times as fast as openmpt123 --render (CPU time; %.1f on wall time)\n", b / a, bw / aw
}'
