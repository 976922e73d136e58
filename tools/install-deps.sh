#!/usr/bin/env bash
# Installs the Debian packages the build needs (see install-packages.sh).
# Usage: tools/install-deps.sh [extra-package ...]
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    juce-modules-source
    libgtest-dev libbenchmark-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev
    libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libgl-dev
    libgtk-3-dev libjpeg-dev libpng-dev libflac-dev libvorbis-dev
    liblilv-dev lilv-utils lv2-dev libmpfr-dev python3-mpmath
    xvfb xauth xdotool fonts-dejavu-core sox libsndfile1
    "$@"
)

exec "$(dirname "$0")/install-packages.sh" "${packages[@]}"
