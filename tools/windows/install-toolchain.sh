#!/usr/bin/env bash
# Installs the Debian packages that the Windows cross-build and its Wine-based test need (see
# tools/install-packages.sh). Usage: tools/windows/install-toolchain.sh
set -euo pipefail

packages=(
    cmake make pkg-config dpkg-dev
    juce-modules-source
    g++-mingw-w64-x86-64-posix
    libz-mingw-w64-dev
    wine64 wine
    xvfb xauth
)

exec "$(dirname "$0")/../install-packages.sh" "${packages[@]}"
