#!/usr/bin/env bash
# Compiles the demo core (the folders below, not host/, app/, png/ or the
# asset tools, which need SDL and libpng) for other architectures, syntax
# only: every .cpp file, and every header on its own, with the project's
# warnings as errors. One line per target; on a failure, the compiler's
# messages and status 1.
#
#   scripts/check-cross.sh [aarch64|wasm]...    (default: both)
#
# aarch64: Debian's aarch64-linux-gnu-g++; wasm: Debian's em++ (emscripten),
# offline, on its prebuilt system headers. scripts/install-deps.sh installs
# both. Scratch files go to build-cross/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-cross"
folders=(base machine pc services music render3d scenes demo)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(aarch64 wasm)

# The warnings of the project's own targets, as CMakeLists.txt's
# velmora_warnings lists them.
mapfile -t warnings < <(sed -n '/target_compile_options(velmora_warnings INTERFACE$/,/)/p' \
  "$root/CMakeLists.txt" | grep -o -- '-W[A-Za-z0-9=-]*')
[ ${#warnings[@]} -gt 0 ] || { echo "check-cross: no warning flags found in CMakeLists.txt" >&2; exit 1; }

# em++ has no zlib without its ports (which download); zlib's headers are the
# same on every architecture (Debian's zlib1g-dev is Multi-Arch: same), so
# the host's serve. The cross g++ finds them in /usr/include itself.
mkdir -p "$out/zlib-include"
for h in zlib.h zconf.h; do
  [ -f "/usr/include/$h" ] || { echo "check-cross: /usr/include/$h missing (scripts/install-deps.sh)" >&2; exit 1; }
  ln -sf "/usr/include/$h" "$out/zlib-include/$h"
done

# The files to check, relative to the root: headers go in through a one-line
# file, as a header compiled as the main file draws a warning of its own.
cd "$root"
units=()
for folder in "${folders[@]}"; do
  for file in "$folder"/*.cpp "$folder"/*.h; do
    [ -e "$file" ] && units+=("$file")
  done
done

# check_unit COMPILER FLAGS... -- FILE: compiles one file, its messages in a log
# under build-cross/<target>/; the log is removed when the file passes.
check_unit() {
  local log_dir=$1 file=${*: -1}
  local log="$log_dir/${file//\//_}.log"
  set -- "${@:2:$#-2}"
  if [[ $file == *.h ]]; then
    echo "#include \"$file\"" | "$@" -x c++ - >"$log" 2>&1
  else
    "$@" "$file" >"$log" 2>&1
  fi || { echo "$file" >>"$log_dir/failed"; return 0; }
  [ -s "$log" ] || rm -f "$log"
}
export -f check_unit

status=0
for target in "${targets[@]}"; do
  case "$target" in
    # Debian's libhwy-dev headers serve aarch64 too: the wide loops' NEON form.
    aarch64) compiler=(aarch64-linux-gnu-g++)
      [ -f /usr/include/hwy/highway.h ] && compiler+=(-DVELMORA_SIMD=1) ;;
    wasm) compiler=(em++ -isystem "$out/zlib-include") ;;
    *) echo "usage: scripts/check-cross.sh [aarch64|wasm]..." >&2; exit 2 ;;
  esac
  command -v "${compiler[0]}" >/dev/null ||
    { echo "check-cross: ${compiler[0]} not found (scripts/install-deps.sh)" >&2; exit 1; }
  log_dir="$out/$target"
  rm -rf "$log_dir" && mkdir -p "$log_dir"
  flags=(-std=c++20 -fsyntax-only -I"$root" "${warnings[@]}" -Werror)
  start=$SECONDS
  printf '%s\n' "${units[@]}" |
    xargs -P 2 -I '{}' bash -c 'check_unit "$@"' _ "$log_dir" "${compiler[@]}" "${flags[@]}" '{}'
  if [ -f "$log_dir/failed" ]; then
    echo "$target: FAILED in $(wc -l <"$log_dir/failed") of ${#units[@]} files (${compiler[0]})"
    while read -r file; do cat "$log_dir/${file//\//_}.log"; done <"$log_dir/failed"
    status=1
  else
    echo "$target: ${#units[@]} files of ${folders[*]} compile cleanly" \
      "(${compiler[0]}, -Werror, $((SECONDS - start)) s)"
  fi
done
exit $status
