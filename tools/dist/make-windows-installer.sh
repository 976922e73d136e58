#!/usr/bin/env bash
# Builds the Windows installer with NSIS from the Windows build's bundle and the factory presets.
# Usage: tools/dist/make-windows-installer.sh VERSION BUNDLE PRESETS_DIR OUTFILE
set -euo pipefail

version=$1
bundle=$(realpath "$2")
presets=$(realpath "$3")
outfile=$(realpath -m "$4")
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The presets by name, so that the uninstaller removes exactly these files and no preset of the user's.
count=0
while IFS= read -r -d '' preset; do
    printf '!insertmacro ${PRESET_ACTION} "%s"\n' "$(basename "$preset")" >> "$work/presets.nsh"
    count=$((count + 1))
done < <(find "$presets" -maxdepth 1 -name '*.vstpreset' -print0 | sort -z)
[ "$count" -gt 0 ] || { echo "no presets in $presets" >&2; exit 1; }

makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DBUNDLE="$bundle" -DPRESETS_DIR="$presets" -DPRESETS_NSH="$work/presets.nsh" -DOUTFILE="$outfile" \
    "$here/Ferrolume.nsi"
