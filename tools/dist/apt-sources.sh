#!/usr/bin/env bash
# The system's apt sources, as a list of their files with a checksum each, so that the release
# build can show that it leaves them as they were: `save` writes the list, `compare` fails, naming
# each difference, when the sources now differ from a saved list (a file added, removed or changed).
# The files are the ones apt reads: Dir::Etc::sourcelist and every file in Dir::Etc::sourceparts
# (/etc/apt/sources.list and /etc/apt/sources.list.d/ unless configured otherwise).
# Usage: tools/dist/apt-sources.sh save FILE
#        tools/dist/apt-sources.sh compare FILE
set -euo pipefail

if [ $# -ne 2 ] || { [ "$1" != save ] && [ "$1" != compare ]; }; then
    echo "usage: $0 save|compare FILE" >&2
    exit 2
fi

# One line per file: its checksum (or "absent" for a missing sources.list) and its path.
listing() {
    local list parts
    eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
    if [ -f "$list" ]; then
        sha256sum "$list"
    else
        echo "absent  $list"
    fi
    if [ -d "$parts" ]; then
        find "$parts" -mindepth 1 -maxdepth 1 -type f -print0 | sort -z | xargs -0 -r sha256sum
    fi
}

case $1 in
    save)
        mkdir -p "$(dirname "$2")"
        listing > "$2"
        ;;
    compare)
        now=$(listing)
        if ! diff -u --label "apt sources before" --label "apt sources now" "$2" - <<< "$now"; then
            echo "FAIL: the system's apt sources changed (above: - before, + now)" >&2
            exit 1
        fi
        echo "apt sources: unchanged ($(wc -l < "$2") files, checksums equal)"
        # Releases built before the build had an apt configuration of its own left this entry.
        left=/etc/apt/sources.list.d/ferrolume-deb-src.sources
        if [ -f "$left" ]; then
            echo "note: $left was added by an older make dist and is no longer needed (sudo rm $left)"
        fi
        ;;
esac
