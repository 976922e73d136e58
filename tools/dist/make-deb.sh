#!/usr/bin/env bash
# Builds the Debian package from the Linux build: the VST3 bundle in /usr/lib/vst3, the LV2 bundle in
# /usr/lib/lv2, the Standalone app (ferrolume, with its desktop entry and icon) and ferrolume-render
# in /usr/bin with their manual pages, and the factory presets where Linux hosts look for presets
# shared by every user. The dependencies are worked out from the binaries by dpkg-shlibdeps, so the
# package is for the Debian release it is built on, and its version says which: 0.3.0~deb12 on
# Debian 12, 0.3.0~deb13 on Debian 13 (the later release's sorts after the earlier's, so an upgrade
# of the system replaces the package).
# Usage: tools/dist/make-deb.sh BUILD_DIR VERSION OUTFILE
set -euo pipefail

build=$(realpath "$1")
version=$2
outfile=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
release=$(. /etc/os-release && echo "$VERSION_ID")
package_version="$version~deb$release"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
package="$stage/ferrolume"
doc="$package/usr/share/doc/ferrolume"

install -d -m 755 "$package/DEBIAN" "$package/usr/share/man/man1" "$doc"
# The bundles, the presets, the renderer and the app in the system's folders under /usr, as CMake
# installs them.
for component in plugins presets tools app; do
    DESTDIR="$package" cmake --install "$build" --prefix /usr --component "$component" > /dev/null
done

# Release date: the last commit's, so that the same sources give the same package.
date=$(git -C "$root" log -1 --format=%aD 2> /dev/null || date -R)
for page in ferrolume ferrolume-render; do
    sed "s/@VERSION@/$version/" "$here/debian/$page.1" | gzip -9n > "$package/usr/share/man/man1/$page.1.gz"
done
sed "s/@VERSION@/$version/" "$here/debian/copyright" > "$doc/copyright"
sed -e "s/@PACKAGE_VERSION@/$package_version/" -e "s/@VERSION@/$version/" -e "s/@DATE@/$date/" "$here/debian/changelog" | gzip -9n > "$doc/changelog.gz"

# Plug-ins and program without symbols; owner root, plain permissions.
mapfile -t binaries < <(find "$package/usr" -type f \( -name '*.so' -o -path '*/usr/bin/*' \))
strip --strip-unneeded --remove-section=.comment --remove-section=.note "${binaries[@]}"
find "$package" -type d -exec chmod 755 {} +
find "$package/usr" -type f -exec chmod 644 {} +
chmod 755 "${binaries[@]}"
chmod 644 "$package"/usr/lib/*/Ferrolume.*/Contents/*/*.so "$package"/usr/lib/lv2/Ferrolume.lv2/*.so 2> /dev/null || true

# dpkg-shlibdeps reads the binaries' needs from a source tree's debian/control.
mkdir -p "$stage/debian"
printf 'Source: ferrolume\n\nPackage: ferrolume\nArchitecture: amd64\n' > "$stage/debian/control"
depends=$(cd "$stage" && dpkg-shlibdeps -O "${binaries[@]/#/-e}" 2> /dev/null | sed -n 's/^shlibs:Depends=//p')
# JUCE opens the X libraries at run time (for the editor's window), where dpkg-shlibdeps cannot see them.
depends="$depends, libx11-6, libxcursor1, libxext6, libxinerama1, libxrandr2, libxrender1"

installed_size=$(du -sk --exclude=DEBIAN "$package" | cut -f1)
cat > "$package/DEBIAN/control" <<CONTROL
Package: ferrolume
Version: $package_version
Architecture: amd64
Maintainer: Quorvane <packages@quorvane.invalid>
Installed-Size: $installed_size
Depends: $depends
Recommends: fonts-dejavu-core
Section: sound
Priority: optional
Description: step-sequenced modulation effect (VST3, LV2 and standalone app)
 Ferrolume is an audio effect in the shape of a guitar pedal: a sequencer
 of 1 to 16 steps plays a table of levels per channel that drives a short
 modulated delay, a four-stage allpass phaser and a tremolo at once. Three
 pattern families and eighteen factory presets; the editor shows the pedal.
 .
 This package holds the VST3 and LV2 plug-ins, their factory presets, the
 standalone app ferrolume, which plays the sound card's input through the
 pedal in a window of its own, and ferrolume-render, which renders audio
 files through the plug-in offline.
CONTROL
(cd "$package" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$package/DEBIAN/md5sums"
chmod 644 "$package/DEBIAN/control" "$package/DEBIAN/md5sums"

mkdir -p "$(dirname "$outfile")"
dpkg-deb --root-owner-group -Zxz --build "$package" "$outfile" > /dev/null
echo "Built $outfile"
