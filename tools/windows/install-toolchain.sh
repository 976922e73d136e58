#!/usr/bin/env bash
# Installs the Debian packages that the Windows cross-build and its Wine-based test need, and only
# those that are missing, so that a second run costs a dpkg query and nothing more.
# Usage: tools/windows/install-toolchain.sh
set -euo pipefail

packages=(
    cmake make pkg-config dpkg-dev
    juce-modules-source
    g++-mingw-w64-x86-64-posix
    libz-mingw-w64-dev
    wine64 wine
    xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=
if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
