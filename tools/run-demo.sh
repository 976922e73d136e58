#!/usr/bin/env bash
# The main job of `make run`, after the install: renders the demo riff through the installed VST3 in
# each mode with a plot of each and through every factory preset with an overview of them all,
# takes a picture of the editor, and prints what was installed and made. It writes only its own
# files: whatever else the output folders hold stays as it is. What was installed, and where, it
# reads from the lists `cmake --install` wrote of each component into the build folder.
# Usage: tools/run-demo.sh BUILD_DIR OUT_DIR PRESETS_OUT_DIR
set -euo pipefail

build_dir=$1
out_dir=$2
presets_out_dir=$3

# The first installed path of a component that matches a pattern, cut after the match.
installed() {
    local manifest="$build_dir/install_manifest_$1.txt"
    [ -f "$manifest" ] || { echo "run-demo: nothing installed from $build_dir (no $manifest)" >&2; exit 1; }
    grep -m1 -o "^.*$2" "$manifest" || { echo "run-demo: $manifest lists nothing matching $2" >&2; exit 1; }
}
vst3_bundle=$(installed plugins '/Ferrolume\.vst3')
lv2_bundle=$(installed plugins '/Ferrolume\.lv2')
vst3_preset_dir=$(dirname "$(installed presets '\.vstpreset')")
renderer=$(installed tools '/ferrolume-render')
app=$(installed app '/ferrolume$')
desktop_entry=$(installed app '/ferrolume\.desktop')
bin_dir=$(dirname "$renderer")

mkdir -p "$out_dir"

made=()
for mode in Binary Analytical Difference; do
    name=$(echo "$mode" | tr '[:upper:]' '[:lower:]')
    "$renderer" --demo --quiet --plugin "$vst3_bundle" \
        --set "mode=$mode" --set steps=8 --plot "$out_dir/$name.png" "$out_dir/$name.wav"
    made+=("$out_dir/$name.wav" "$out_dir/$name.png")
done

"$renderer" --demo --quiet --plugin "$vst3_bundle" --every-preset "$presets_out_dir"
made+=("$presets_out_dir/overview.png")
preset_count=$("$renderer" --list-presets | wc -l)

snapshot="$build_dir/tools/snapshot/ferrolume-snapshot"
# The editor needs a display; without one it is drawn inside a virtual X server.
if [ -n "${DISPLAY:-}" ]; then
    "$snapshot" "$out_dir/editor.png"
else
    xvfb-run -a -s "-screen 0 1920x1080x24" "$snapshot" "$out_dir/editor.png"
fi
made+=("$out_dir/editor.png")

echo
echo "Installed:"
echo "  $vst3_bundle (the VST3 plug-in)"
echo "  $lv2_bundle (the LV2 plug-in)"
echo "  $vst3_preset_dir/ ($preset_count factory presets)"
echo "  $renderer"
echo "  $app (the Standalone app)"
echo "  $desktop_entry (the app in the desktop's menus)"
echo "Made:"
for path in "${made[@]}"; do
    echo "  $(realpath "$path")"
done
echo "  $(realpath "$presets_out_dir")/ ($preset_count factory presets, a WAV file and a plot each)"

# A folder on PATH is compared whole, with and without a trailing slash.
bin_real=$(realpath "$bin_dir")
case ":$PATH:" in
    *":$bin_dir:"* | *":$bin_dir/:"* | *":$bin_real:"*) ;;
    *)
        echo
        echo "$bin_dir is not on your PATH: run the renderer as $renderer and the app as $app, or add"
        echo "  export PATH=\"$bin_dir:\$PATH\""
        echo "to your ~/.profile (or ~/.bashrc) and open a new shell."
        ;;
esac
