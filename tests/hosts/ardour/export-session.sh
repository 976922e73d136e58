#!/bin/bash
# Exports a fresh Ardour session that runs Ferrolume on a stereo track: headless, through Ardour's
# Lua session tool on the "None (Dummy)" backend (no JACK, no sound card). See README.md.
#
#   export-session.sh FORMAT TEMPO OUTPUT [START]
#
#   FORMAT  lv2 | vst3   which build of the plug-in to load (~/.lv2/Ferrolume.lv2, ~/.vst3/Ferrolume.vst3)
#   TEMPO   beats per minute of the session (4/4)
#   OUTPUT  the WAV file to write: 32-bit float, stereo, 48 kHz, the master bus
#   START   the first exported sample on the timeline (default 0); the input region always
#           starts at 0, so START moves the export, not the input
#
# Environment (all optional):
#   FERROLUME_SETTINGS  the plug-in's parameters as name=value pairs (empty: none), each value normalised
#                       (0..1 over the range; a choice's index / (choices - 1)); default: Sync on,
#                       Mode Binary, 16 steps, Rate 1/16, Depth 1, Mix 1, Active on
#   FERROLUME_PLUGIN    another plug-in instead: an LV2 URI (lv2) or a VST3 name (vst3)
#   FERROLUME_SIGNAL    the input made with sox: dc (0.25, the default) or sine (440 Hz at -12 dBFS)
#   FERROLUME_INPUT     a WAV file to use as the input instead (48 kHz; mono or stereo)
#   FERROLUME_SECONDS   how long the export is (default 8)
#   FERROLUME_TIMEOUT   seconds each Ardour run may take before it counts as hung (default 300)
#   FERROLUME_KEEP      a directory to keep the session in (default: a temporary one, removed)
set -euo pipefail

# facts about a WAV file, without sox's warning about the short fmt chunk of Ardour's headers
info() { sox --info -V1 "$1" "$2"; }

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

usage() { sed -n '4,/^set -euo/{/^#/p}' "$0" >&2; exit 2; }
if [ $# -lt 3 ] || [ $# -gt 4 ]; then usage; fi

format="$1"
tempo="$2"
output="$3"
start="${4:-0}"
rate=48000
seconds="${FERROLUME_SECONDS:-8}"
limit="${FERROLUME_TIMEOUT:-300}"
signal="${FERROLUME_SIGNAL:-dc}"

# Rate 0.78125 is the middle of the 13th of the knob's 16 stretches: 1/16 when synced
# (source/pedals/tessary/TessaryNoteValues.h). Steps 1 = the 5th choice (16), Mode 0 = Binary.
settings="${FERROLUME_SETTINGS-steps=1 rate=0.78125 depth=1 mix=1 mode=0 active=1 sync=1}"

case "$format" in
    lv2) plugin="${FERROLUME_PLUGIN:-urn:quorvane:ferrolume}"; bundle="$HOME/.lv2/Ferrolume.lv2" ;;
    vst3) plugin="${FERROLUME_PLUGIN:-Ferrolume}"; bundle="$HOME/.vst3/Ferrolume.vst3" ;;
    *) usage ;;
esac

[[ "$tempo" =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "tempo must be a number: $tempo" >&2; exit 2; }
[[ "$start" =~ ^[0-9]+$ ]] || { echo "START must be a sample index: $start" >&2; exit 2; }

if [ -z "${FERROLUME_PLUGIN:-}" ] && [ ! -d "$bundle" ]; then
    echo "$bundle is not installed" >&2
    exit 3
fi

for tool in ardour7-lua sox timeout; do
    command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install ardour sox coreutils)" >&2; exit 3; }
done

length=$(( seconds * rate ))
inlength=$(( start + length + rate )) # the region outlasts the export by a second

work="$(mktemp -d /tmp/ferrolume-ardour.XXXXXX)"
trap 'rm -rf "$work"' EXIT
if [ -n "${FERROLUME_KEEP:-}" ]; then
    mkdir -p "$FERROLUME_KEEP"
    sessions="$(cd "$FERROLUME_KEEP" && pwd)"
else
    sessions="$work"
fi
name=ferrolume
session="$sessions/$name" # Ardour names the interchange folder after the session's folder
rm -rf "$session"

# Ardour's own configuration and caches for this run only, with the export format beside them
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME/ardour7/export" "$XDG_CACHE_HOME"
cp "$here"/export/ferrolume-float-wav.preset "$XDG_CONFIG_HOME/ardour7/export/"
preset=3084ded8-0b5e-4fd8-ad67-8f950f5d0e7d

# Ardour's Lua tool reads VST3 plug-ins from its cache only: its scanner indexes them first
scan_vst3() {
    local dir b status
    for dir in "$HOME/.vst3" /usr/local/lib/vst3 /usr/lib/vst3; do
        for b in "$dir"/*.vst3; do
            [ -e "$b" ] || continue
            status=0
            LD_LIBRARY_PATH=/usr/lib/ardour7 timeout "$limit" /usr/lib/ardour7/ardour-vst3-scanner -q "$b" </dev/null >"$work/scan.log" 2>&1 || status=$?
            sed 's/^/  vst3 scanner: /' "$work/scan.log"
            [ $status -eq 0 ] || echo "the VST3 scanner failed on $b (exit $status)" >&2
        done
    done
}

crashed_after_export=""

run_ardour() {
    local log="$1"; shift
    local status=0
    timeout --kill-after=10 "$limit" ardour7-lua "$here/session.lua" "$@" </dev/null >"$log" 2>&1 || status=$?
    sed 's/^/  ardour: /' "$log"
    if [ $status -eq 124 ] || [ $status -eq 137 ]; then
        echo "Ardour did not finish within $limit s" >&2
        exit 4
    fi
    # the interpreter reports a script's error as "Error: ..."
    if grep -q '^Error: ' "$log"; then
        echo "Ardour failed (exit $status)" >&2
        exit 5
    fi
    if [ $status -ne 0 ]; then
        # a crash while the session closes, after a finished export, still leaves the file
        if grep -q '^exported samples ' "$log"; then
            crashed_after_export="exit $status: $(tail -n 1 "$log")"
            echo "Ardour died after the export ($crashed_after_export)" >&2
        else
            echo "Ardour failed (exit $status)" >&2
            exit 5
        fi
    fi
}

t0=$(date +%s.%N)

# 1. the input
input="$work/input.wav"
if [ -n "${FERROLUME_INPUT:-}" ]; then
    sox "$FERROLUME_INPUT" -r $rate -c 2 -b 32 -e floating-point "$input" trim 0 "${inlength}s" pad 0 "${inlength}s" trim 0 "${inlength}s"
else
    case "$signal" in
        dc) sox -n -r $rate -c 2 -b 32 -e floating-point "$input" synth "${inlength}s" sine 0 dcshift 0.25 ;;
        sine) sox -n -r $rate -c 2 -b 32 -e floating-point "$input" synth "${inlength}s" sine 440 vol 0.25 ;;
        *) echo "FERROLUME_SIGNAL must be dc or sine" >&2; exit 2 ;;
    esac
fi

# 2. the session: tempo, track, a region of the input's length at 0
echo "creating the session in $session"
run_ardour "$work/create.log" create "$session" "$name" "$tempo" "$inlength"

# 3. the import: the region's two source files get the input's channels
audiofiles="$session/interchange/$name/audiofiles"
for side in L:1 R:2; do
    file="$audiofiles/seed%${side%%:*}.wav"
    [ -f "$file" ] || { echo "Ardour made no $file" >&2; exit 5; }
    sox -V1 "$input" -b 32 -e floating-point "$work/channel.wav" remix "${side##*:}"
    [ "$(info -s "$work/channel.wav")" = "$(info -s "$file")" ] || { echo "the input and the region differ in length" >&2; exit 5; }
    mv "$work/channel.wav" "$file"
done
rm -f "$session"/peaks/*.peak

# 4. the plug-in, its settings, the export
[ "$format" = vst3 ] && scan_vst3
echo "exporting $format ($plugin) at $tempo bpm, samples $start..$(( start + length )): $settings"
# shellcheck disable=SC2086 # the settings are separate arguments
run_ardour "$work/export.log" export "$session" "$name" "$format" "$plugin" "$start" "$length" "$work/out" take "$preset" $settings

# Ardour names the file itself (export.wav): the folder holds this run's file only
shopt -s nullglob
written=("$work"/out/*.wav)
[ ${#written[@]} -eq 1 ] || { echo "Ardour wrote ${#written[@]} WAV files: ${written[*]}" >&2; exit 5; }
mkdir -p "$(dirname "$output")"
mv "${written[0]}" "$output"

t1=$(date +%s.%N)
described="$(info -c "$output") channels, $(info -r "$output") Hz, $(info -s "$output") samples, $(info -e "$output" | head -n 1)"
echo "wrote $output ($described) in $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }') s"
if [ -n "$crashed_after_export" ]; then
    echo "but Ardour died after the export ($crashed_after_export)" >&2
    exit 6
fi
