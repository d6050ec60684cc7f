#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each for a given
# time: fuzz/run.sh TARGET... SECONDS   (TARGET: asset_file, module_player,
# render_object, fillers, mod_channels, or all).
# Seeds come fresh from velmora-fuzz-seeds; what a run adds is kept in
# build-fuzz/corpus/TARGET for the next run, and a crashing input lands in
# build-fuzz/crashes/. Exits non-zero when any target finds a crash.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
all=(asset_file module_player render_object fillers mod_channels)

if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh TARGET... SECONDS   (targets: ${all[*]}, or all)" >&2
  exit 2
fi
seconds=${*: -1}
targets=("${@:1:$#-1}")
[ "${targets[*]}" = all ] && targets=("${all[@]}")
case "$seconds" in ''|*[!0-9]*) echo "fuzz/run.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;; esac
for t in "${targets[@]}"; do
  case " ${all[*]} " in *" $t "*) ;; *) echo "fuzz/run.sh: no fuzz target '$t' (${all[*]})" >&2; exit 2 ;; esac
done

build="$root/build-fuzz"
compiler=$(command -v clang++-14 || command -v clang++ || true)
[ -n "$compiler" ] || { echo "fuzz/run.sh: clang++ is needed (scripts/install-deps.sh installs it)" >&2; exit 1; }
first=()  # the generator and the compiler can only be chosen when the folder is new
if [ ! -f "$build/CMakeCache.txt" ]; then
  first=(-DCMAKE_CXX_COMPILER="$compiler")
  command -v ninja >/dev/null && first+=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${first[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
  -DVELMORA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target velmora-fuzz-seeds "${targets[@]/#/fuzz_}"

rm -rf "$build/seeds"
"$build/fuzz/velmora-fuzz-seeds" "$build/seeds"
mkdir -p "$build/crashes"

passed=0
failed=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  log="$build/fuzz-$t.log"
  mkdir -p "$corpus"
  echo "== fuzz $t for $seconds s"
  # One core per target; a slow input counts as a failure.
  if "$build/fuzz/fuzz_$t" "$corpus" "$build/seeds/$t" -max_total_time="$seconds" -timeout=30 \
       -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzz $t: ${runs:-?} runs, ${rate:-?} a second, no crash (corpus $(ls "$corpus" | wc -l) inputs)"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz $t: FAILED; the report, from $log:" >&2
    grep -A40 -m1 -E "^==[0-9]+==ERROR|runtime error|deadly signal|ERROR: libFuzzer" "$log" >&2 || tail -40 "$log" >&2
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
