#!/usr/bin/env bash
# cmake --install into a scratch prefix, then what an installed user meets:
# velmora run from an unrelated folder finds its asset file; the man pages
# format cleanly; the completions parse; the desktop entry validates; the icon
# is a 256x256 PNG; nothing but the three programs lands in bin/.
#   tests/packaging/install_test.sh BUILD_DIR
set -uo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }

# From an unrelated folder, without --assets: the time limit ends the run (status 3).
mkdir "$scratch/elsewhere"
output=$(cd "$scratch/elsewhere" &&
  "$prefix/bin/velmora" --headless --answers N --time-limit 2 2>&1 </dev/null)
status=$?
[ "$status" -eq 3 ] || fail "installed velmora: status $status, not 3: $output"
[[ $output == *"Do you want GUS music"* ]] || fail "installed velmora did not start the show: $output"
for program in velmora-mod velmora-assets; do
  "$prefix/bin/$program" --help >/dev/null 2>&1 || fail "installed $program --help"
done

programs=$(cd "$prefix/bin" && ls | tr '\n' ' ')
[ "$programs" = "velmora velmora-assets velmora-mod " ] || fail "bin/ holds: $programs"
strays=$(find "$prefix" -name 'tests_*' -o -name 'bench_*' -o -name 'fuzz_*')
[ -z "$strays" ] || fail "tests, benchmarks or fuzz targets installed: $strays"
[ -f "$prefix/share/velmora/velmora.exe" ] || fail "no share/velmora/velmora.exe"
cmp -s "$prefix/share/velmora/velmora.exe" "$build/velmora.exe" ||
  fail "share/velmora/velmora.exe is not the build's asset file"

for program in velmora velmora-mod velmora-assets; do
  page=$prefix/share/man/man1/$program.1
  if [ ! -f "$page" ]; then
    fail "no man page $page"
  elif command -v groff >/dev/null; then
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
  fi
  completion=$prefix/share/bash-completion/completions/$program
  if [ ! -f "$completion" ]; then
    fail "no completion $completion"
  else
    bash -n "$completion" || fail "$completion does not parse"
  fi
done

desktop=$prefix/share/applications/velmora.desktop
if [ ! -f "$desktop" ]; then
  fail "no desktop entry"
elif command -v desktop-file-validate >/dev/null; then
  problems=$(desktop-file-validate "$desktop" 2>&1) || fail "$desktop: $problems"
  [ -z "$problems" ] || fail "$desktop: $problems"
else
  echo "desktop-file-validate is missing (scripts/install-deps.sh installs it): not validated" >&2
fi

# A PNG's signature, then IHDR's width and height as big-endian words.
icon=$prefix/share/icons/hicolor/256x256/apps/velmora.png
header=$(od -An -tx1 -N24 "$icon" 2>/dev/null | tr -d ' \n')
[ "$header" = "89504e470d0a1a0a0000000d4948445200000100""00000100" ] ||
  fail "$icon is not a 256x256 PNG (header $header)"

[ "$failures" -eq 0 ] || exit 1
echo "installed to $prefix: runs from anywhere; man pages, completions, desktop entry and icon in place"
