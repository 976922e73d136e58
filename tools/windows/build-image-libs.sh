#!/usr/bin/env bash
# Builds static libpng and libjpeg-turbo for 64-bit Windows from Debian's own source packages.
#
# Debian's JUCE decodes images with the system's libpng and libjpeg instead of its bundled copies,
# and Debian packages only zlib for MinGW, so the Windows build makes the other two itself. The
# source versions are pinned to those of Debian 12's current point release (the archive's main
# pool); the result is installed under <prefix> (lib/ and include/) and a
# second run with the same versions does nothing.
#
# Usage: tools/windows/build-image-libs.sh <prefix> <work-dir>
set -euo pipefail

PNG_SOURCE=libpng1.6
PNG_VERSION=1.6.39-2+deb12u5
JPEG_SOURCE=libjpeg-turbo
JPEG_VERSION=1:2.1.5-2

if [ $# -ne 2 ]; then
    echo "usage: $0 <prefix> <work-dir>" >&2
    exit 2
fi

root="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$1" "$2"
prefix="$(cd "$1" && pwd)"
work="$(cd "$2" && pwd)"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
host=x86_64-w64-mingw32
stamp="$prefix/.image-libs-$PNG_VERSION-${JPEG_VERSION#*:}"

if [ -f "$stamp" ]; then
    exit 0
fi

# The source packages come from Debian's archive through an apt configuration of the build's own
# (tools/dist/fetch-debian-source.sh): the system's apt sources stay as they are.
apt_state="$work/apt"

# Unpacks one source package into its own folder (the folder name carries the version).
fetch_source() {
    local name="$1" version="$2" folder="$work/$1-${2#*:}"
    if [ ! -d "$folder/src" ]; then
        rm -rf "$folder"
        "$root/tools/dist/fetch-debian-source.sh" "$name" "$version" "$folder" "$apt_state" >&2
        local unpacked
        unpacked="$(find "$folder" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
        mv "$unpacked" "$folder/src"
    fi
    echo "$folder"
}

#---------------------------------------------------------------------------------------------------
# libjpeg-turbo: CMake, static only, without the assembler (SIMD) parts and the TurboJPEG API.
jpeg="$(fetch_source "$JPEG_SOURCE" "$JPEG_VERSION")"
rm -rf "$jpeg/build"
cmake -S "$jpeg/src" -B "$jpeg/build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF \
    > "$jpeg/configure.log"
cmake --build "$jpeg/build" --parallel 1 --target jpeg-static > "$jpeg/build.log"
install -D -m 644 "$jpeg/build/libjpeg.a" "$prefix/lib/libjpeg.a"

# JUCE reads the library's internal header too (it defines JPEG_INTERNALS).
for header in jpeglib.h jmorecfg.h jerror.h jpegint.h; do
    install -D -m 644 "$jpeg/src/$header" "$prefix/include/$header"
done

# The Windows jconfig.h leaves `boolean` to windows.h when that has been read first. JUCE includes
# jpeglib.h inside a namespace of its own after windows.h, where the library's `boolean` must exist
# all the same; windows.h declares the same type, so declaring it again is harmless.
jconfig="$jpeg/build/jconfig.h"
grep -q '^#ifndef __RPCNDR_H__' "$jconfig"
sed -e '/^#ifndef __RPCNDR_H__/,/^#endif/{/^#ifndef __RPCNDR_H__/d;/^#endif/d}' "$jconfig" > "$prefix/include/jconfig.h"
grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"

#---------------------------------------------------------------------------------------------------
# libpng: its own configure script, static only, against the MinGW zlib.
png="$(fetch_source "$PNG_SOURCE" "$PNG_VERSION")"
rm -rf "$png/build"
mkdir -p "$png/build"
(cd "$png/build" && "$png/src/configure" \
    --host="$host" CC="$host-gcc-posix" AR="$host-ar" RANLIB="$host-ranlib" \
    --prefix="$prefix" --libdir="$prefix/lib" \
    --enable-static --disable-shared \
    > "$png/configure.log")
make -C "$png/build" -j1 install-libLTLIBRARIES install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS \
    > "$png/build.log"
# The plain <png.h> names, as a system installation has them.
for header in png.h pngconf.h pnglibconf.h; do
    install -m 644 "$prefix/include/libpng16/$header" "$prefix/include/$header"
done
rm -f "$prefix/lib/libpng16.la"

touch "$stamp"
echo "Built libpng $PNG_VERSION and libjpeg-turbo $JPEG_VERSION for $host in $prefix"
