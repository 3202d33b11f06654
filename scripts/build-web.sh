#!/usr/bin/env bash
# Builds the page into build/web/: static files with index.html at the top, the engine as WebAssembly inside the
# page's one script, so that the folder works from any web server and opened from disk. The "web" preset configures
# the tree under emcmake; this script installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
RLC_WEB_DEPS=1 scripts/install-deps.sh
# Debian's emscripten runs its JavaScript tools with node, which finds Debian's node modules (acorn) there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# A tree configured from another source folder (the page once had a project of its own under web/) is made anew.
cache=build/web-engine/CMakeCache.txt
if [[ -f "$cache" ]] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$PWD" "$cache"; then
    rm -rf build/web-engine
fi
emcmake cmake --preset web >/dev/null
cmake --build --preset web
out=build/web
rm -rf "$out"
cp -r build/web-engine/web/site "$out"
echo "Pagina pronta: $out/index.html"
