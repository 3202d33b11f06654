#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; in CI warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
RLC_TEST_DEPS=1 RLC_WEB_DEPS=1 scripts/install-deps.sh
preset=release
[[ "${CI:-}" == true ]] && preset=ci
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
