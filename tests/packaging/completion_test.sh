#!/usr/bin/env bash
# The man pages and bash completions against the programs themselves: every
# option and command a program's --help lists is in its man page and its
# completion; and the completions offer what each place on the line takes.
#   tests/packaging/completion_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build=$2
packaging=$source_dir/packaging
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The --long options a help text names, one a line.
options_of() { grep -o -- '--[a-z][a-z-]*' | sort -u; }

# Every option of `program` (its help and, for velmora-assets, each command's)
# appears in its man page (roff writes "-" as "\-") and its completion.
check_listed() {
  local program=$1 help=$2 option
  local page=$packaging/man/$program.1.in completion=$packaging/completions/$program
  for option in $(options_of <<<"$help"); do
    grep -qF -- "${option//-/\\-}" "$page" || fail "$program --help lists $option, $page does not"
    grep -qwF -- "$option" "$completion" || fail "$program --help lists $option, $completion does not"
  done
}

check_listed velmora "$("$build/app/velmora" --help)"
check_listed velmora-mod "$("$build/app/velmora-mod" --help)"
assets_help=$("$build/app/velmora-assets" --help)
check_listed velmora-assets "$assets_help"
commands=$(sed -n '/^Subcommands:/,$p' <<<"$assets_help" | awk 'NF > 1 {print $1}')
[ -n "$commands" ] || fail "no commands found in velmora-assets --help"
for command in $commands; do
  grep -q "^\.BI\? $command\b\|^\.B velmora\\\\-assets $command\b" "$packaging/man/velmora-assets.1.in" ||
    fail "velmora-assets has the command $command, its man page does not"
  grep -qw "$command" "$packaging/completions/velmora-assets" ||
    fail "velmora-assets has the command $command, its completion does not"
  check_listed velmora-assets "$("$build/app/velmora-assets" "$command" --help)"
done

# What the completion offers at the end of a line, in a folder holding a file
# and a folder that both begin with "o".
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/out.d"
touch "$scratch/out.wav"
cd "$scratch" || exit 1
complete_line() {  # prints COMPREPLY sorted, for the words given (the last is being typed)
  local program=$1
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
           "$(complete -p "$1" | awk "{print \$3}")"; printf "%s\n" "${COMPREPLY[@]}" | sort | xargs' \
    _ "$packaging/completions/$program" "$@"
}
while IFS='|' read -r line expected; do
  read -ra words <<<"$line"
  [[ $line == *' ' ]] && words+=("")
  got=$(complete_line "${words[@]}")
  [ "$got" = "$expected" ] || fail "completing '$line': '$got', not '$expected'"
done <<'CASES'
velmora --sc|--scale
velmora --f|--frame-log --frames --fullscreen
velmora --scale |integer linear sharp
velmora --start-scene |1 2 3 4 5
velmora --frames o|out.d
velmora --wav o|out.d out.wav
velmora --headless --answers |N Y2
velmora --time-limit |
velmora-mod o|out.d out.wav
velmora-mod song.mod --t|--trace
velmora-mod song.mod --wav o|out.d out.wav
velmora-mod song.mod --replay |demo full
velmora-assets |--help --version build check extract list pack preview
velmora-assets ex|extract
velmora-assets check o|out.d out.wav
velmora-assets extract velmora.exe o|out.d
velmora-assets pack o|out.d
velmora-assets pack out.d o|out.d out.wav
velmora-assets preview --shading |0 1 2 3 4
velmora-assets preview velmora.exe --object 598366 --pn|--png
velmora-assets preview --angles 1,2,3 o|out.d out.wav
CASES

[ "$failures" -eq 0 ] || exit 1
echo "man pages and completions name every option; completions offer what each place takes"
