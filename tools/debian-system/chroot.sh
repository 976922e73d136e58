#!/usr/bin/env bash
# Runs a command in the Debian 13 system made by rootfs.sh, with the project folder at /project, as
# root, with the kernel's file systems mounted for the command's time and unmounted after it.
# Usage: tools/debian13/chroot.sh run FOLDER PROJECT COMMAND...
#        tools/debian13/chroot.sh unmount FOLDER
set -euo pipefail

mounts=(proc sys dev/pts dev project)

unmount() {
    local root=$1 m
    for m in "${mounts[@]}"; do
        if mountpoint -q "$root/$m"; then
            umount -R "$root/$m" || umount -R -l "$root/$m"
        fi
    done
}

case "${1:-}" in
unmount)
    unmount "${2:?usage: chroot.sh unmount FOLDER}"
    ;;
run)
    root=${2:?usage: chroot.sh run FOLDER PROJECT COMMAND...}
    project=${3:?usage: chroot.sh run FOLDER PROJECT COMMAND...}
    shift 3
    trap 'unmount "$root"' EXIT
    mkdir -p "$root/project"
    mount -t proc proc "$root/proc"
    mount -t sysfs sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    mount --bind "$project" "$root/project"
    cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    # A login's environment, not this one's: the system's own PATH and a home folder of its own.
    chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c 'cd /project && "$@"' bash "$@"
    ;;
*)
    echo "usage: chroot.sh run FOLDER PROJECT COMMAND... | chroot.sh unmount FOLDER" >&2
    exit 2
    ;;
esac
