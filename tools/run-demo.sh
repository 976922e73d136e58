#!/usr/bin/env bash
# The main job of `make run`: installs ferrolume-render, renders the demo riff through the installed
# VST3 in each mode with a plot of each and through every factory preset with an overview of them
# all, takes a picture of the editor, and prints what it made.
# Usage: tools/run-demo.sh BUILD_DIR VST3_DIR BIN_DIR OUT_DIR PRESETS_OUT_DIR
set -euo pipefail

build_dir=$1
vst3_dir=$2
bin_dir=$3
out_dir=$4
presets_out_dir=$5

mkdir -p "$bin_dir" "$out_dir"
install -m 755 "$build_dir/tools/render/ferrolume-render" "$bin_dir/ferrolume-render"

made=()
for mode in Binary Analytical Difference; do
    name=$(echo "$mode" | tr '[:upper:]' '[:lower:]')
    "$bin_dir/ferrolume-render" --demo --quiet --plugin "$vst3_dir/Ferrolume.vst3" \
        --set "mode=$mode" --set steps=8 --plot "$out_dir/$name.png" "$out_dir/$name.wav"
    made+=("$out_dir/$name.wav" "$out_dir/$name.png")
done

rm -rf "$presets_out_dir"
"$bin_dir/ferrolume-render" --demo --quiet --plugin "$vst3_dir/Ferrolume.vst3" --every-preset "$presets_out_dir"
made+=("$presets_out_dir/overview.png")
preset_count=$(find "$presets_out_dir" -name '*.wav' | wc -l)

snapshot="$build_dir/tools/snapshot/ferrolume-snapshot"
if [ -x "$snapshot" ]; then
    # The editor needs a display; without one it is drawn inside a virtual X server.
    if [ -n "${DISPLAY:-}" ]; then
        "$snapshot" "$out_dir/editor.png"
    else
        xvfb-run -a -s "-screen 0 1920x1080x24" "$snapshot" "$out_dir/editor.png"
    fi
    made+=("$out_dir/editor.png")
fi

echo
echo "Installed:"
echo "  $vst3_dir/Ferrolume.vst3"
echo "  $bin_dir/ferrolume-render"
echo "  $vst3_dir/presets/Quorvane/Ferrolume/ (the factory presets)"
echo "Made:"
for path in "${made[@]}"; do
    echo "  $(realpath "$path")"
done
echo "  $(realpath "$presets_out_dir")/ ($preset_count factory presets, a WAV file and a plot each)"
