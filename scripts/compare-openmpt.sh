#!/usr/bin/env bash
# Times velmora-mod --wav against openmpt123 --render on the default module,
# pair by pair in one run, and prints the ratio. openmpt123 is only a timing
# reference: this script installs Debian's package itself (it is not a
# dependency of the project) and never looks at what it renders.
#   scripts/compare-openmpt.sh [BUILD_DIR] [PAIRS]      (default: build, 9)
# Both write 16-bit stereo WAV at the rate velmora-mod renders (the card's rate
# for the module's voices); openmpt123 keeps its other defaults. Each pair runs
# the two back to back, the order alternating; the figure is the ratio of the
# minima of CPU time (user + system), with wall time beside it. velmora-mod
# runs twice a pair, with VELMORA_CPU=avx2 and with the best target; each pair
# also times the whole show headless (velmora --benchmark) both ways, as
# emulated seconds over CPU seconds.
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

cmake --build "$build" --target velmora velmora-mod velmora-assets velmora_asset_file >/dev/null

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

show_seconds=$("$build/app/velmora" --assets "$build/velmora.exe" --benchmark | awk '{ print $2 }')
show() { VELMORA_CPU=$1 "$build/app/velmora" --assets "$build/velmora.exe" --benchmark; }
best() { awk -v x="$1" -v m="$2" 'BEGIN { print (m == "" || x < m) ? x : m }'; }

printf "%-5s %-18s %-18s %-18s %-14s %-14s\n" pair "mod avx2 cpu/wall" "mod best cpu/wall" \
  "openmpt cpu/wall" "show avx2 cpu" "show best cpu"
declare -A b=()
for ((i = 1; i <= pairs; i++)); do
  if ((i % 2)); then
    a2=$(VELMORA_CPU=avx2 timed ours); ab=$(timed ours); t=$(timed theirs)
  else
    t=$(timed theirs); ab=$(timed ours); a2=$(VELMORA_CPU=avx2 timed ours)
  fi
  s2=$(timed show avx2); sb=$(timed show best)
  printf "%-5s %-18s %-18s %-18s %-14s %-14s\n" "$i" "$a2" "$ab" "$t" "${s2%% *}" "${sb%% *}"
  for k in a2 ab t s2 sb; do
    read -r c w <<<"${!k}"
    b[$k]=$(best "$c" "${b[$k]:-}")
    b[${k}w]=$(best "$w" "${b[${k}w]:-}")
  done
done
awk -v a2="${b[a2]}" -v ab="${b[ab]}" -v t="${b[t]}" -v a2w="${b[a2w]}" -v abw="${b[abw]}" \
  -v tw="${b[tw]}" -v s2="${b[s2]}" -v sb="${b[sb]}" -v e="$show_seconds" -v r="$rate" 'BEGIN {
  printf "default module at %d Hz, best CPU (wall) of each: velmora-mod avx2 %.3f s (%.3f), best target %.3f s (%.3f), openmpt123 %.3f s (%.3f)\n", r, a2, a2w, ab, abw, t, tw
  printf "velmora-mod --wav against openmpt123 --render (CPU time): %.1f times as fast with VELMORA_CPU=avx2, %.1f with the best target\n", t / a2, t / ab
  printf "whole show headless, %.1f s emulated: %.3f s CPU with avx2 (%.0f times real time), %.3f s with the best target (%.0f times)\n", e, s2, e / s2, sb, e / sb
}'
