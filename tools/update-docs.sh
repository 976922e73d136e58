#!/usr/bin/env bash
# Re-makes the pictures in docs/ from a build in BUILD_DIR (default build/): the editor with the
# effect on and off at two sizes, a small side-by-side of the pedal, the demo plot, a synced gate
# against the beat grid and the overview of the factory presets; and the README's table of the
# presets.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
tools/install-deps.sh imagemagick

xvfb() { if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$@"; fi; }
snapshot="$build_dir/tools/snapshot/ferrolume-snapshot"

xvfb "$snapshot" docs/editor-on-640.png
xvfb "$snapshot" --set active=off docs/editor-off-640.png
xvfb "$snapshot" --width 1280 docs/editor-on-1280.png
xvfb "$snapshot" --width 1280 --set active=off docs/editor-off-1280.png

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
echo "docs/ and the README's preset table updated"
