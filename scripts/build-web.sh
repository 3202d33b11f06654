#!/usr/bin/env bash
# Builds the page into build/web/: static files with index.html at the top and the engine as WebAssembly inside a
# script, so that the folder works from any web server and opened from disk.
set -euo pipefail
cd "$(dirname "$0")/.."
RLC_WEB_DEPS=1 scripts/install-deps.sh
# Debian's emscripten runs its JavaScript tools with node, which finds Debian's node modules (acorn) there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
engine=build/web-engine
out=build/web
emcmake cmake -S web -B "$engine" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast -Wdouble-promotion" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$engine"
rm -rf "$out"
mkdir -p "$out/assets"
cp web/index.html web/style.css web/plot.js web/resonance.js web/commands.js web/page.js "$out/"
cp assets/circuit.svg assets/formula_fris.svg assets/formula_ipicco.svg assets/formula_qris.svg assets/icon.svg "$out/assets/"
# The engine's script as a text too: a worker started from a Blob runs it where a page from disk may fetch nothing.
node -e '
const fs = require("fs");
const source = fs.readFileSync(process.argv[1], "utf8");
fs.writeFileSync(process.argv[2], "var RLC_ENGINE_SOURCE = " + JSON.stringify(source) + ";\n");
' "$engine/rlc_engine.js" "$out/engine.js"
echo "Pagina pronta: $out/index.html"
