#!/usr/bin/env bash
# Re-makes the README's pictures in docs/ from a build in BUILD_DIR (default build/, after
# `make build`): the editor with the lever in each of its three positions, the step lights in each
# mode, a small side-by-side of
# the pedal, the demo plot, a synced gate against the beat grid and the overview of the factory
# presets; and the README's table of the presets. The two pictures of docs/PERFORMANCE.md come from
# the benchmarks with the figures they show (see there), not from here.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
tools/install-deps.sh imagemagick

xvfb() { if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$@"; fi; }
snapshot="$build_dir/tools/snapshot/ferrolume-snapshot"

# The editor with the lever in each position ("Binary" up, "Analytical" in the middle, "Difference"
# down), the effect on and every other control at its default; each file named after its position.
for mode in Binary Analytical Difference; do
    name=$(echo "$mode" | tr '[:upper:]' '[:lower:]')
    xvfb "$snapshot" --set "mode=$mode" "docs/editor-$name-640.png"
done

# The step lights in each mode: 16 steps of pattern 0.3, at their first step.
for mode in Binary Analytical Difference; do
    name=$(echo "$mode" | tr '[:upper:]' '[:lower:]')
    xvfb "$snapshot" --set "mode=$mode" --set steps=16 --set pattern=0.3 "docs/lights-$name-640.png"
done

# The small side-by-side for the README: on, and off with the lever down.
tmp=$(mktemp -d)
xvfb "$snapshot" --width 480 "$tmp/on.png"
xvfb "$snapshot" --width 480 --set active=off --set mode=Difference --set steps=16 "$tmp/off.png"
convert "$tmp/on.png" "$tmp/off.png" +append -strip docs/pedal.png
rm -rf "$tmp"

# The plots' titles name the WAV files, so those get the names a user would give them.
tmp=$(mktemp -d)
render="$build_dir/tools/render/ferrolume-render"
"$render" --internal --quiet --demo --set mode=Binary --set steps=8 --plot docs/demo-binary.png "$tmp/demo-binary.wav"
# A synced gate under the song's beats and bars: the demo through "Slow Chop" at 100 bpm.
"$render" --internal --quiet --demo --preset "Slow Chop" --tempo 100 --start 0 --plot docs/sync-gate.png "$tmp/slow-chop-synced.wav"
"$render" --internal --quiet --demo --every-preset "$tmp/presets"
cp "$tmp/presets/overview.png" docs/presets-overview.png
rm -rf "$tmp"

# The README's preset table, between its markers.
table=$("$build_dir/tools/presets/ferrolume-presets" --markdown)
awk -v table="$table" '
    /<!-- presets:begin -->/ { print; print table; skip = 1; next }
    /<!-- presets:end -->/ { skip = 0 }
    ! skip' README.md > "$tmp.readme" && mv "$tmp.readme" README.md
echo "The README's pictures in docs/ and its preset table updated"
