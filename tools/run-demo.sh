#!/usr/bin/env bash
# The main job of `make run`: installs ferrolume-render, renders the demo riff through the installed
# VST3 in each mode with a plot of each and through every factory preset with an overview of them
# all, takes a picture of the editor, and prints what it installed and made. It writes only its own
# files: whatever else the output folders hold stays as it is.
# Usage: tools/run-demo.sh BUILD_DIR VST3_DIR LV2_DIR BIN_DIR OUT_DIR PRESETS_OUT_DIR VST3_PRESET_DIR
set -euo pipefail

build_dir=$1
vst3_dir=$2
lv2_dir=$3
bin_dir=$4
out_dir=$5
presets_out_dir=$6
vst3_preset_dir=$7

mkdir -p "$bin_dir" "$out_dir"
install -m 755 "$build_dir/tools/render/ferrolume-render" "$bin_dir/ferrolume-render"

made=()
for mode in Binary Analytical Difference; do
    name=$(echo "$mode" | tr '[:upper:]' '[:lower:]')
    "$bin_dir/ferrolume-render" --demo --quiet --plugin "$vst3_dir/Ferrolume.vst3" \
        --set "mode=$mode" --set steps=8 --plot "$out_dir/$name.png" "$out_dir/$name.wav"
    made+=("$out_dir/$name.wav" "$out_dir/$name.png")
done

"$bin_dir/ferrolume-render" --demo --quiet --plugin "$vst3_dir/Ferrolume.vst3" --every-preset "$presets_out_dir"
made+=("$presets_out_dir/overview.png")
preset_count=$("$bin_dir/ferrolume-render" --list-presets | wc -l)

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
echo "  $vst3_dir/Ferrolume.vst3 (the VST3 plug-in)"
echo "  $lv2_dir/Ferrolume.lv2 (the LV2 plug-in)"
echo "  $vst3_preset_dir/ ($preset_count factory presets)"
echo "  $bin_dir/ferrolume-render"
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
        echo "$bin_dir is not on your PATH: run the renderer as $bin_dir/ferrolume-render, or add"
        echo "  export PATH=\"$bin_dir:\$PATH\""
        echo "to your ~/.profile (or ~/.bashrc) and open a new shell."
        ;;
esac
