#!/usr/bin/env bash
# The page's engine in Debian's chromium beside the native engine, in one session on one machine, as ratios:
# RunSteadyState at the defaults, and the resonance curve's 1000 points on one worker and on several.
# web_bench.sh [BUILD_DIR]: the native benchmarks of BUILD_DIR (build/release by default) are built when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
[[ -x "$build/bench/rlc_sweep_bench" ]] || { cmake --preset "$(basename "$build")" >/dev/null && cmake --build "$build" --target rlc_sweep_bench >/dev/null; }
scripts/build-web.sh >/dev/null
export PUPPETEER_SKIP_DOWNLOAD=1
[[ -d tests/web/node_modules ]] || (cd tests/web && npm ci --no-audit --no-fund >/dev/null)
"$build/bench/rlc_sweep_bench" --benchmark_filter='^BM_(SweepOneWorker|RunSteadyState)/' --benchmark_color=false \
    > "$build/web_bench_native.txt"
NODE_PATH=tests/web/node_modules node bench/web_bench.js "$build/web_bench_native.txt" "$PWD/build/web/index.html"
