#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, if any are missing.
# Sourced by run.sh and test.sh; `bash tools/deps.sh` on its own does the same.
set -euo pipefail

KV_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-serialport-dev libgl-dev qt6-translations-l10n
    qt6-tools-dev qt6-l10n-tools  # lupdate and lrelease: the English texts in translations/
    libqcustomplot-dev qt6-svg-dev
    qt6-charts-dev libqt6opengl6-dev  # only bench/trendplot.cpp, which weighs Qt Charts against QCustomPlot
    libmodbus-dev socat mbpoll python3-pymodbus  # peers of the tests: an independent master and Modbus TCP server
    xvfb xauth xdotool imagemagick
    fonts-wqy-microhei fonts-dejavu-core fonts-liberation
    dpkg-dev file lintian desktop-file-utils appstream man-db
)
# Only for the fuzz targets (./test.sh --fuzz): clang with libFuzzer.
KV_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

kv_missing_packages() { # packages...
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
    done
}

kv_install_deps() { # extra packages...
    local missing
    mapfile -t missing < <(kv_missing_packages "${KV_PACKAGES[@]}" "$@")
    ((${#missing[@]} == 0)) && return 0
    local cmd="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
    if [[ $(id -u) -ne 0 ]]; then
        if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
            cmd="sudo sh -c '$cmd'"
        else
            echo "Missing Debian packages: ${missing[*]}" >&2
            echo "Install them as root with:" >&2
            echo "  $cmd" >&2
            return 1
        fi
    fi
    echo "Installing: ${missing[*]}"
    sh -c "$cmd"
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    kv_install_deps
fi
