#!/usr/bin/env bash
# Puts a release into DIST_DIR, every file named with the version: the Windows installer, a zip of
# the Windows bundle and the presets for installing by hand, and SHA256SUMS over those and the
# Debian packages given (made by make-deb.sh on their own releases).
# Usage: tools/dist/make-dist.sh BUILD_DIR WINDOWS_BUILD_DIR VERSION DIST_DIR DEB...
set -euo pipefail

build=$(realpath "$1")
windows_build=$(realpath "$2")
version=$3
dist=$(realpath -m "$4")
shift 4
mkdir -p "$dist"
debs=()
for deb in "$@"; do
    [ -f "$deb" ] || { echo "no Debian package $deb" >&2; exit 1; }
    debs+=("$(basename "$deb")")
    [ "$(realpath "$deb")" = "$dist/$(basename "$deb")" ] || cp "$deb" "$dist/"
done
here=$(cd "$(dirname "$0")" && pwd)

windows_bundle="$windows_build/Ferrolume_artefacts/Release/VST3/Ferrolume.vst3"
presets="$build/presets/vst3"
setup="Ferrolume-$version-windows-x64-setup.exe"
zip="Ferrolume-$version-windows-x64.zip"

rm -f "$dist/$setup" "$dist/$zip" "$dist/SHA256SUMS"

"$here/make-windows-installer.sh" "$version" "$windows_bundle" "$presets" "$dist/$setup"
echo "Built $dist/$setup"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder="$stage/Ferrolume-$version"
mkdir -p "$folder/Presets"
cp -R "$windows_bundle" "$folder/"
cp "$presets"/*.vstpreset "$folder/Presets/"
cat > "$folder/INSTALL.txt" <<TEXT
Ferrolume $version by Quorvane, for 64-bit Windows

The installer ($setup) does all of this for you. To install by hand:
1. Copy the folder Ferrolume.vst3 into C:\\Program Files\\Common Files\\VST3
   (administrator rights needed), or into your own %LOCALAPPDATA%\\Programs\\Common\\VST3.
2. Copy the files in Presets into C:\\ProgramData\\VST3 Presets\\Quorvane\\Ferrolume
   (for every user) or Documents\\VST3 Presets\\Quorvane\\Ferrolume (for you alone).
Your host then lists Ferrolume by Quorvane under Fx|Modulation, with its presets.
TEXT
sed -i 's/$/\r/' "$folder/INSTALL.txt"
(cd "$stage" && cmake -E tar cf "$dist/$zip" --format=zip "Ferrolume-$version")
echo "Built $dist/$zip"

(cd "$dist" && sha256sum "$setup" "$zip" "${debs[@]}" > SHA256SUMS)
echo "Wrote $dist/SHA256SUMS"
