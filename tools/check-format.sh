#!/usr/bin/env bash
# Checks (or with --fix, rewrites) our C++ against .clang-format with clang-format 14, the one
# Debian 12 ships: each clang-format release formats a little differently, and no version is in
# both Debian 12 and 13, so this one version decides. On a system without it (Debian 13 has only
# 19), the check says so and leaves the formatting to a Debian 12 build, where CI checks it.
# Usage: tools/check-format.sh [--fix] FILE...
set -euo pipefail

fix=false
if [ "${1:-}" = --fix ]; then
    fix=true
    shift
fi

version=14
if [ "$(. /etc/os-release 2> /dev/null && echo "${VERSION_ID:-}")" = 12 ]; then
    "$(dirname "$0")/install-packages.sh" "clang-format-$version"
fi
formatter=$(command -v "clang-format-$version" || true)
if [ -z "$formatter" ] && clang-format --version 2> /dev/null | grep -q "version $version\."; then
    formatter=$(command -v clang-format)
fi
if [ -z "$formatter" ]; then
    echo "Formatting: not checked here: it is checked with clang-format $version (Debian 12's), which this system lacks"
    $fix && exit 1
    exit 0
fi

if $fix; then
    "$formatter" -i "$@"
else
    "$formatter" --dry-run --Werror "$@"
    echo "Formatting: every file follows .clang-format (clang-format $version)"
fi
