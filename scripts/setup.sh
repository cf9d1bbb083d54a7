#!/usr/bin/env bash
# Installs what building and testing need on Debian 12 (run as root, or with sudo available).
#   bash scripts/setup.sh            everything: the plug-in, tests, benchmarks, the formatting check
#   bash scripts/setup.sh --plugin   only what building the plug-in needs
set -euo pipefail

packages=(
    build-essential g++ cmake ninja-build pkg-config ccache patch
    juce-modules-source nlohmann-json3-dev
    zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev libfontconfig-dev
    libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
)

if [ "${1:-}" != "--plugin" ]; then
    packages+=(
        libgtest-dev libbenchmark-dev xvfb xauth clang-format
        clang-19 libclang-rt-19-dev # RealtimeSanitizer runtime, libFuzzer
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
