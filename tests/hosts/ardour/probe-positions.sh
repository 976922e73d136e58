#!/bin/bash
# What Ardour tells an LV2 plug-in of the song position during an export: builds the position
# probe (position-probe/, a pass-through LV2 plug-in that logs every time:Position it receives)
# in a temporary folder, exports it through export-session.sh and prints the log.
#
#   probe-positions.sh TEMPO [START]
#
# Needs a C compiler and the LV2 headers (apt-get install gcc lv2-dev) besides the harness's own.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ $# -lt 1 ] || [ $# -gt 2 ]; then sed -n '5,6p' "$0" >&2; exit 2; fi

work="$(mktemp -d /tmp/ferrolume-probe.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# the probe is found through LV2_PATH, ahead of the usual folders
bundle="$work/lv2/position-probe.lv2"
mkdir -p "$bundle"
cp "$here/position-probe/manifest.ttl" "$bundle/"
cc -std=c99 -O1 -Wall -Wextra -shared -fPIC -o "$bundle/position-probe.so" "$here/position-probe/position-probe.c"

export LV2_PATH="$work/lv2:$HOME/.lv2:/usr/local/lib/lv2:/usr/lib/lv2"
export FERROLUME_PROBE_LOG="$work/positions.log"
FERROLUME_PLUGIN=urn:quorvane:ferrolume-harness:position-probe FERROLUME_SETTINGS="" \
    "$here/export-session.sh" lv2 "$1" "$work/out.wav" "${2:-0}" >"$work/export.log" 2>&1 \
    || { cat "$work/export.log" >&2; exit 1; }

cat "$FERROLUME_PROBE_LOG"
