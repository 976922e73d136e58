#!/usr/bin/env bash
# A Debian system of the release named ("bookworm" is Debian 12, "trixie" Debian 13) in a folder,
# made with debootstrap from Debian's own packages, as a new machine of that release has it. The
# folder is kept and reused: a second run only sees that it is whole. It is never changed after
# that; the builds and checks run in copies of it (copy.sh). The machine's own apt sources are not
# touched: the folder has its own.
# Usage: tools/debian-system/rootfs.sh SUITE FOLDER
set -euo pipefail

suite=${1:?usage: rootfs.sh SUITE FOLDER}
root=${2:?usage: rootfs.sh SUITE FOLDER}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
here=$(cd "$(dirname "$0")" && pwd)

# Written last, when the system is whole: a folder without it is what an interrupted run left.
complete="$root/.ferrolume-system-complete"
if [ -f "$complete" ]; then
    echo "Debian $(cat "$root/etc/debian_version") ($suite) in $root"
    exit 0
fi

"$here/../install-packages.sh" debootstrap debian-archive-keyring

rm -rf --one-file-system "$root"
mkdir -p "$(dirname "$root")"
partial="$root.partial"
rm -rf --one-file-system "$partial"

echo "Making a Debian $suite system in $root from $mirror"
debootstrap --variant=minbase --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
    "$suite" "$partial" "$mirror" > "$partial.log" 2>&1 || {
    tail -n 20 "$partial.log" >&2
    echo "debootstrap failed: the whole log is $partial.log" >&2
    exit 1
}
rm -f "$partial.log"

cat > "$partial/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
deb http://deb.debian.org/debian-security $suite-security main
SOURCES
# No services start inside the folder while packages install.
printf '#!/bin/sh\nexit 101\n' > "$partial/usr/sbin/policy-rc.d"
chmod 755 "$partial/usr/sbin/policy-rc.d"

mv "$partial" "$root"
touch "$complete"
echo "Debian $(cat "$root/etc/debian_version") ($suite) in $root"
