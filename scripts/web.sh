#!/usr/bin/env bash
# The browser and node build of the demo (emscripten, offline, no ports).
#
#   scripts/web.sh          build build-web/: velmora-node.js and the page in build-web/site/
#   scripts/web.sh serve    build, then serve build-web/site/ at http://127.0.0.1:8080/
#   scripts/web.sh test     build, then the node run against the native build's files and
#                           the page in headless Chromium (tests/web/)
#
# The page needs the default asset file, which the native velmora-assets
# makes: the native release build (scripts/build.sh) comes first when absent.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-web"
native="$root/build"
command=${1:-build}

"$root/scripts/install-deps.sh"
# Emscripten's JavaScript optimiser needs Debian's node modules, whatever node is on the PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

build() {
  [ -x "$native/app/velmora-assets" ] || "$root/scripts/build.sh" release
  [ -f "$native/velmora.exe" ] || cmake --build "$native" --target velmora_asset_file
  local generator=()
  command -v ninja >/dev/null && [ ! -f "$out/CMakeCache.txt" ] && generator=(-G Ninja)
  emcmake cmake -S "$root" -B "$out" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DVELMORA_TESTS=OFF >/dev/null
  cmake --build "$out" -j 2
  cp "$native/velmora.exe" "$out/velmora.exe"
  if [ -d "$out/site" ] || [ -f "$out/web/velmora-page.js" ]; then
    mkdir -p "$out/site"
    cp "$root"/web/site/* "$out/site/"
    cp "$out"/web/velmora-page.{js,wasm} "$out/velmora.exe" "$out/site/"
  fi
  echo "web: built $out/velmora-node.js and $out/site/"
}

case "$command" in
  build) build ;;
  serve)
    build
    echo "web: serving $out/site/ at http://127.0.0.1:8080/ (Ctrl+C stops)"
    exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$out/site"
    ;;
  test)
    build
    "$root/tests/web/node_golden.sh" "$native" "$out"
    # puppeteer-core from the lockfile; it drives Debian's browser and downloads none.
    command -v npm >/dev/null || { echo "web: npm not found (Debian's package: npm)" >&2; exit 1; }
    (cd "$root/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
    mkdir -p "$out/shots"
    node "$root/tests/web/page_test.mjs" "$out/site" "$native" "$out/shots"
    echo "web: page loads $(cat "$out"/site/velmora-page.{js,wasm} "$out"/site/*.{html,js} | gzip -9 | wc -c)" \
      "bytes gzip'd besides the asset file; screenshots in $out/shots/"
    ;;
  *) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
