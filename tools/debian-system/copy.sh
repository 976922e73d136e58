#!/usr/bin/env bash
# A copy of a Debian system made by rootfs.sh, to build or check in: made new from the pristine
# system with "fresh", or kept from an earlier run (with what that run installed) with "reuse".
# Usage: tools/debian-system/copy.sh fresh|reuse SYSTEM COPY
set -euo pipefail

how=${1:?usage: copy.sh fresh|reuse SYSTEM COPY}
system=${2:?usage: copy.sh fresh|reuse SYSTEM COPY}
copy=${3:?usage: copy.sh fresh|reuse SYSTEM COPY}
here=$(cd "$(dirname "$0")" && pwd)

if [ "$how" = reuse ] && [ -f "$copy/.ferrolume-system-complete" ]; then
    exit 0
fi

"$here/chroot.sh" unmount "$copy"
rm -rf --one-file-system "$copy"
mkdir -p "$(dirname "$copy")"
cp -a --reflink=auto "$system" "$copy.partial"
mv "$copy.partial" "$copy"
