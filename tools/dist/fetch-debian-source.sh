#!/usr/bin/env bash
# Fetches and unpacks one Debian source package with an apt configuration of its own: its source
# list, package lists and cache live in STATE_DIR, and the system's apt sources, lists and cache are
# neither read for sources nor written. The archive is Debian 12's main archive, checked against
# Debian's archive keyring as the system's own sources are. Needs neither root nor a deb-src entry
# in the system's sources; dpkg-dev unpacks the package.
# Usage: tools/dist/fetch-debian-source.sh NAME VERSION DEST_DIR STATE_DIR
# The package lands in DEST_DIR (the .dsc, its files and the unpacked tree, as `apt-get source`
# leaves them there).
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 NAME VERSION DEST_DIR STATE_DIR" >&2
    exit 2
fi

name=$1
version=$2
mkdir -p "$3" "$4"
dest=$(cd "$3" && pwd)
state=$(cd "$4" && pwd)

mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$state/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
EOF

# Only these files: no sources.list.d, and lists and caches of its own. Downloads run as the
# calling user (root drops to _apt otherwise, which cannot write into a build folder).
options=(
    -o "Dir::Etc::sourcelist=$state/sources.list"
    -o "Dir::Etc::sourceparts=-"
    -o "Dir::State::Lists=$state/lists"
    -o "Dir::Cache=$state/cache"
    -o "APT::Sandbox::User=$(id -un)"
)

has_source() {
    apt-cache "${options[@]}" showsrc "$name" 2> /dev/null | grep -qx "Version: $version"
}
if ! has_source; then
    apt-get "${options[@]}" update -q > "$state/update.log" 2>&1 || { cat "$state/update.log" >&2; exit 1; }
fi
if ! has_source; then
    echo "Debian's archive has no source package $name $version" >&2
    exit 1
fi

(cd "$dest" && apt-get "${options[@]}" source -q "$name=$version") > "$dest/fetch.log" 2>&1 \
    || { cat "$dest/fetch.log" >&2; exit 1; }
