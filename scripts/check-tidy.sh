#!/usr/bin/env bash
# Runs clang-tidy with .clang-tidy's checks (every finding an error) over every .cpp of
# the tree in a build folder's compile_commands.json, `nproc` files at a time; prints the
# findings and exits 1 when there is any, 2 without a compile_commands.json:
#   scripts/check-tidy.sh [build folder, default build/]
# A full run takes about 10 CPU minutes, most of it in the tests' GoogleTest templates.
# So a file whose preprocessed text (comments kept, for NOLINT), compile command and
# .clang-tidy are unchanged since it last came out clean is not run again: its key is
# kept in <build folder>/tidy-cache (delete that folder to run everything).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-tidy: no $build/compile_commands.json (scripts/build.sh release writes it)" >&2
  exit 2
fi
export cache="$build/tidy-cache"
work=$(mktemp -d)
export work
trap 'rm -rf "$work"' EXIT
mkdir -p "$cache" "$work/args" "$work/found"

# The files of the tree (not build folders' own sources), one argument file per file:
# its folder, its path, then the compiler arguments that preprocess it.
python3 - "$build/compile_commands.json" "$root" "$work/args" <<'EOF'
import json, os, shlex, sys
entries, root, out = json.load(open(sys.argv[1])), sys.argv[2], sys.argv[3]
for i, e in enumerate(entries):
    path = os.path.normpath(os.path.join(e["directory"], e["file"]))
    inside = os.path.relpath(path, root)
    if inside.startswith("..") or inside.startswith("build") or not path.endswith(".cpp"):
        continue
    args = e.get("arguments") or shlex.split(e["command"])
    keep, skip = [], False
    for a in args[1:]:
        if skip or a in ("-o", "-c"):
            skip = a == "-o"
            continue
        keep.append(a)
    with open(os.path.join(out, str(i)), "w") as f:
        f.write("\0".join([e["directory"], path] + keep))
EOF

# What a clean result depends on besides the file: the tool and every .clang-tidy.
{
  clang-tidy --version
  git -C "$root" ls-files -z --cached --others --exclude-standard '*.clang-tidy' |
    xargs -0 -r -I{} cat "$root/{}"
} | sha256sum >"$work/setup"

tidy_one() {
  local -a a
  mapfile -d '' a <"$work/args/$1"
  local key=""
  if pre=$(cd "${a[0]}" && clang++ "${a[@]:2}" -E -C 2>/dev/null | sha256sum); then
    key=$(printf '%s\n' "$pre" "${a[*]}" | cat "$work/setup" - | sha256sum | cut -c1-40)
    [ -f "$cache/$key" ] && return 0
  fi
  if clang-tidy -p "$build" --quiet "${a[1]}" >"$work/found/$1" 2>&1; then
    rm "$work/found/$1"
    [ -n "$key" ] && touch "$cache/$key"
  fi
  return 0
}
export build
export -f tidy_one

count=$(find "$work/args" -type f | wc -l)
echo "check-tidy: $count files, $(nproc) at a time"
find "$work/args" -type f -printf '%f\n' | sort -n | xargs -P "$(nproc)" -I{} bash -c 'tidy_one {}'

mapfile -t failed < <(find "$work/found" -type f | sort)
if [ ${#failed[@]} -ne 0 ]; then
  # Each finding once, though a header's shows in every file that includes it.
  cat "${failed[@]}" | grep -v ' warnings\? generated\.$' |
    awk '/^[^ ].*:[0-9]+:[0-9]+: [a-z ]+: / && !/: note: / { if (!seen[b]++) printf "%s", b; b = "" }
         { b = b $0 "\n" }
         END { if (!seen[b]++) printf "%s", b }' >&2
  echo "check-tidy: findings in ${#failed[@]} of $count files" >&2
  exit 1
fi
echo "check-tidy: no findings in $count files"
