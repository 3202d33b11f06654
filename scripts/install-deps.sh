#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the program, when they are missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-private-dev qt6-svg-dev libqt6svg6 fonts-liberation qt6-translations-l10n
    # The fit's least squares (Levenberg–Marquardt) and dense algebra, header-only, for the program and the page.
    libeigen3-dev
    nlohmann-json3-dev
)
if [[ "${RLC_TEST_DEPS:-0}" == 1 ]]; then
    packages+=(desktop-file-utils appstream dpkg-dev file locales-all lintian)
    # The printed figure's text and its lack of raster images, read back from the PDF.
    packages+=(poppler-utils)
    # The screen-reader test: a virtual display, a private session bus, the AT-SPI registry and a Python client.
    packages+=(xvfb xauth dbus dbus-x11 at-spi2-core python3 python3-pyatspi gir1.2-atspi-2.0)
fi

# The page: the engine compiled to WebAssembly, esbuild to bundle its modules, and a browser with Node.js to test it in.
if [[ "${RLC_WEB_DEPS:-0}" == 1 ]]; then
    packages+=(emscripten chromium esbuild)
    # A Node.js of another origin brings its own npm, which Debian's npm would conflict with.
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
fi

if [[ "${RLC_FUZZ_DEPS:-0}" == 1 ]]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
