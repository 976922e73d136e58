#!/usr/bin/env bash
# The major version of the clang that this Debian release ships, which the sanitizer and fuzz
# builds use: 14 on Debian 12, 19 on Debian 13. Elsewhere, the newest clang-N installed.
set -euo pipefail

release=$(. /etc/os-release 2> /dev/null && echo "${VERSION_ID:-}")
case "$release" in
12) echo 14 ;;
13) echo 19 ;;
*)
    newest=$(compgen -c clang++- | sed -n 's/^clang++-\([0-9][0-9]*\)$/\1/p' | sort -n | tail -n 1)
    echo "${newest:-14}"
    ;;
esac
