#!/usr/bin/env bash
# Builds, tests and packages the project on another Debian release, in a system of that release of
# its own (debootstrap; the machine's apt sources are not touched), as a new user there would:
#   1. the system made (or found) in SYSTEMS/debian-SUITE, and a copy of it to build in,
#      SYSTEMS/debian-SUITE-build, kept between runs with what it installed;
#   2. in that copy, with the project at /project: `make run`, `make test` and `make deb`, into
#      BUILD_DIR and DIST_DIR of the project folder;
#   3. the package checked in a fresh copy of the system (tools/dist/check-deb.sh), removed after.
# Usage: tools/debian-system/test-release.sh SUITE SYSTEMS BUILD_DIR DIST_DIR [STEP]...
# The steps, build and check when none is named:
#   system   the system alone (made first by every step);
#   prepare  the copy to build in, with the packages the build needs installed in it;
#   build    make run, make test and make deb in that copy (preparing it first);
#   deb      make deb alone in that copy;
#   check    the package in a fresh copy.
set -euo pipefail
cd "$(dirname "$0")/../.."

suite=${1:?usage: test-release.sh SUITE SYSTEMS BUILD_DIR DIST_DIR [build|check]...}
systems=$(realpath -m "${2:?}")
build_dir=${3:?}
dist_dir=${4:?}
shift 4
steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(build check)

project=$(pwd)
here=tools/debian-system
system="$systems/debian-$suite"
version=$(sed -n 's/^project.Ferrolume VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

step() {
    local started=$SECONDS
    echo "== Debian $suite: $1"
    shift
    "$@"
    echo "== Debian $suite: done in $((SECONDS - started)) s"
}

in_system() {
    local copy=$1
    shift
    "$here/chroot.sh" run "$copy" "$project" "$@"
}

step "the system" "$here/rootfs.sh" "$suite" "$system"
release=$(cut -d. -f1 < "$system/etc/debian_version")
deb="$dist_dir/ferrolume_${version}~deb${release}_amd64.deb"

build_system="$system-build"
for s in "${steps[@]}"; do
    case "$s" in
    system) ;;
    prepare)
        "$here/copy.sh" reuse "$system" "$build_system"
        step "the packages the build needs" in_system "$build_system" tools/install-deps.sh
        ;;
    build)
        "$here/copy.sh" reuse "$system" "$build_system"
        step "make run" in_system "$build_system" make run BUILD_DIR="$build_dir" DEMO_DIR="$build_dir/demo" PRESETS_DIR="$build_dir/presets-rendered"
        echo "== Debian $suite: $(in_system "$build_system" dpkg-query -W -f='JUCE ${Version} (juce-modules-source), ' juce-modules-source)$(in_system "$build_system" sh -c 'g++ --version | head -n 1')"
        step "make test" in_system "$build_system" make test BUILD_DIR="$build_dir"
        step "make deb" in_system "$build_system" make deb BUILD_DIR="$build_dir" DIST_DIR="$dist_dir"
        ;;
    deb)
        "$here/copy.sh" reuse "$system" "$build_system"
        step "make deb" in_system "$build_system" make deb BUILD_DIR="$build_dir" DIST_DIR="$dist_dir"
        ;;
    check)
        check_system="$system-check"
        "$here/copy.sh" fresh "$system" "$check_system"
        step "the package in a fresh system" in_system "$check_system" tools/dist/check-deb.sh "$deb" "$build_dir" "$version"
        "$here/chroot.sh" unmount "$check_system"
        rm -rf --one-file-system "$check_system"
        ;;
    *)
        echo "unknown step: $s (system, prepare, build, deb or check)" >&2
        exit 2
        ;;
    esac
done
