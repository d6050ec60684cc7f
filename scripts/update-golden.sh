#!/usr/bin/env bash
# Rewrites tests/app/golden_run.txt, the CRC-32s of a headless run of the
# default asset file that tests/app/golden_run_test.cpp compares against.
# Run it after changing the show on purpose (the song, pictures or objects in
# tools/, a scene's look, the mix): the test then guards the new output.
#   scripts/update-golden.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
golden="$root/tests/app/golden_run.txt"

cmake --build "$build" --target velmora velmora_asset_file >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/app/velmora" --headless --answers Y2 --time-limit 900 --assets "$build/velmora.exe" \
  --frame-log "$scratch/frames.log" --event-log "$scratch/events.log" --wav "$scratch/sound.wav" \
  >/dev/null

# zlib's CRC-32 (the one the frame log uses), read from gzip's trailer, which
# stores it little-endian.
crc32() {
  gzip -1 -c "$1" | tail -c 8 | od -An -N4 -tx1 | awk '{ print toupper($4 $3 $2 $1) }'
}

{
  echo "# CRC-32s of one headless run of the default asset file:"
  echo "#   velmora --headless --answers Y2 --frame-log F --event-log E --wav W"
  echo "# Any change of a frame, an event's time or a sample changes them; a speed-up must not."
  echo "# Whoever changes the show on purpose (tools/: song, pictures, objects) regenerates"
  echo "# this file with scripts/update-golden.sh and commits it with the change."
  echo "assets=$(crc32 "$build/velmora.exe")"
  echo "frame_log=$(crc32 "$scratch/frames.log")"
  echo "event_log=$(crc32 "$scratch/events.log")"
  echo "wav=$(crc32 "$scratch/sound.wav")"
  echo "frames=$(wc -l < "$scratch/frames.log" | tr -d ' ')"
  echo "wav_bytes=$(wc -c < "$scratch/sound.wav" | tr -d ' ')"
} > "$golden"
cat "$golden"
