#!/usr/bin/env bash
# Builds the page and runs its tests in Debian's chromium, headless: run_web_tests.sh PROBE RLC_CIRCUIT.
# Exits 77 (skipped) only where emscripten or chromium cannot be had; scripts/test.sh installs both.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if ! command -v emcc >/dev/null || [[ ! -x /usr/bin/chromium ]] || ! command -v npm >/dev/null; then
    echo "emscripten, chromium or npm missing: RLC_WEB_DEPS=1 scripts/install-deps.sh installs them" >&2
    exit 77
fi
"$root/scripts/build-web.sh" >/dev/null 2>&1 || "$root/scripts/build-web.sh"
# The packages pinned by the lockfile; the browser is the system's, so none is downloaded.
export PUPPETEER_SKIP_DOWNLOAD=1
stamp="$here/node_modules/.package-lock.json"
if [[ ! -f "$stamp" || "$here/package-lock.json" -nt "$stamp" ]]; then
    (cd "$here" && npm ci --no-audit --no-fund >/dev/null)
fi
export RLC_WEB_PROBE=$(realpath "$1") RLC_CIRCUIT=$(realpath "$2") RLC_WEB_DIR="$root/build/web"
export RLC_WEB_SHOTS=${RLC_WEB_SHOTS:-$root/build/web-shots}
cd "$here"
# Each file of tests in turn, each with a chromium of its own: one browser at a time keeps a two-core machine answering.
status=0
for file in *.test.js; do
    node --test "$file" || status=1
done
exit $status
